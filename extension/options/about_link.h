// The "About" line of the options sheet's General page: a static control turned into a
// link to the maker's web site when the page initialises. It reads "Orvane Tavisko!",
// carries a tool tip with the address, and a click opens the address with the shell's
// "open" verb.
#pragma once

#include "platform/win/win_types.h"

// Turns the static control `id` of `page` into the link. The tool tip window is owned
// by the page and goes with it.
void MakeAboutLink(HWND page, int id);

// Opens the maker's web site; the page calls it when the link's static control reports
// a click (STN_CLICKED).
void OpenAboutLink(HWND page);
