/*
 * Ties each resource id to a drawing embedded at build time and hands the drawings over for
 * registration. One constexpr table holds all the data; lookup and registration both read it, and
 * nothing here changes it. Compile-time checks guard what those two rely on: strictly rising ids
 * for the binary search, and square drawings for icons.
 */
#include "extension/resources/artwork.h"

#include <algorithm>
#include <array>

#include "artwork_sources.h"  // generated from art/ by cmake/embed_svg.cmake
#include "extension/resources/database_dialogs.h"
#include "extension/resources/icon_ids.h"
#include "platform/base/last_error.h"
#include "platform/win/toolbar/bitmap.h"

namespace {

constexpr Artwork Icon(int id, const ArtworkSource& source) { return {id, ArtworkKind::kIcon, 32, CLR_NONE, &source}; }

constexpr Artwork Bitmap(int id, int bitsPerPixel, const ArtworkSource& source) {
  return {id, ArtworkKind::kBitmap, bitsPerPixel, CLR_NONE, &source};
}

// Ordered by id.
constexpr auto kArtwork = std::to_array<Artwork>({
    Icon(kIconFolder, kTreeFolderSvg),
    Icon(kIconFolderUnused, kTreeFolderOpenSvg),
    Icon(kIconDatabase, kTreeDatabaseSvg),
    Icon(kIconWebForms, kTreeWebFormsSvg),
    Icon(kIconPersonalData, kTreePersonalDataSvg),
    Icon(kIconInformationLine, kTreeInformationLineSvg),
    Icon(kIconWebFormEntry, kTreeWebFormEntrySvg),
    Icon(kIconWebFormValue, kTreeWebFormValueSvg),
    Bitmap(kWizardBannerId, 24, kWizardBannerSvg),
    Icon(kIconInformation, kTreeInformationSvg),
    Bitmap(kDatabaseBannerId, 24, kDatabaseBannerSvg),
    Icon(kInformationIconId, kInformationSignSvg),
    Icon(kIconPersonalItem, kTreePersonalItemSvg),
    Icon(kIconFolderNotes, kTreeFolderNotesSvg),
    Bitmap(kToolbarStripAlphaId, 32, kToolbarStripSvg),
    {kToolbarStrip8BitId, ArtworkKind::kBitmap, 8, kToolbarStripTransparent, &kToolbarStripSvg},
});

// Looks for a neighbour pair whose first id is equal or greater, so it rejects a repeated id as
// well as a wrong order: 201, 201 fails just as 202, 201 does.
constexpr bool OrderedById() {
  return std::adjacent_find(kArtwork.begin(), kArtwork.end(),
                            [](const Artwork& a, const Artwork& b) { return a.id >= b.id; }) == kArtwork.end();
}
static_assert(OrderedById(), "the artwork table is ordered by id, each id once");

// An icon resource has one size for both sides.
constexpr bool IconsSquare() {
  // Bitmaps pass whatever their shape; an icon's height must match because registration passes its
  // width alone.
  return std::all_of(kArtwork.begin(), kArtwork.end(), [](const Artwork& art) {
    return art.kind != ArtworkKind::kIcon || art.source->width == art.source->height;
  });
}
static_assert(IconsSquare(), "an icon's drawing is square");

}  // namespace

std::span<const Artwork> ArtworkTable() { return kArtwork; }

const Artwork* FindArtwork(int id) {
  // Gives the first entry whose id is not below the wanted one, which may be a different picture
  // or the end. Id 203 lies past the last entry, 202, so the end is tested before the entry is
  // read.
  auto found = std::lower_bound(kArtwork.begin(), kArtwork.end(), id,
                                [](const Artwork& art, int wanted) { return art.id < wanted; });
  return found != kArtwork.end() && found->id == id ? &*found : nullptr;
}

BOOL RegisterArtwork(HINSTANCE module) {
  BOOL all = TRUE;
  DWORD first_error = ERROR_SUCCESS;
  for (const Artwork& art : kArtwork) {
    const BOOL registered = art.kind == ArtworkKind::kIcon
                                ? RegisterIconResourceSvg(module, art.id, art.source->svg, art.source->width)
                                : RegisterBitmapResourceSvg(module, art.id, art.source->svg, art.source->width,
                                                            art.source->height, art.bitsPerPixel, art.transparent);
    // The error is read at once, before the next registration can change it, and `all` keeps later
    // failures from replacing the first.
    if (!registered && all) {
      all = FALSE;
      first_error = GetLastError();
    }
  }
  // Set after the loop, since registrations following the failed one may have altered the last
  // error.
  if (!all) SetLastError(first_error);
  return all;
}
