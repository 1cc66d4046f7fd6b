// The rebar control (class "ReBarWindow32") of a browser frame: a strip of bands, each
// holding one child window, into which the extension host inserts toolbar bands. The
// messages and the band structure are declared with the host (rebar_messages.h); this
// control answers the ones band hosting needs: RB_INSERTBANDA, RB_DELETEBAND,
// RB_GETBANDCOUNT, RB_SHOWBAND, RB_GETBANDINFOA, RB_SETBANDINFOA and RB_IDTOINDEX.
// Deleting a band destroys nothing: its window stays its owner's. Bands are laid out one
// per row, top to bottom, and the rebar is as high as its visible bands. Each band
// starts with its header (a gripper unless RBBS_NOGRIPPER, its title unless
// RBBS_HIDETITLE or untitled), which the rebar paints; the band's window fills the
// rest of the row.
#pragma once

#include "platform/web/host/rebar_messages.h"

// Registers the class in the process (once; later calls do nothing).
void RegisterRebarClass();
