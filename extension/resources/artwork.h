// The extension's artwork: every picture of the extension's module with its resource
// id, its kind and its size. Each picture is drawn as an SVG file in
// extension/resources/art and embedded at build time; its size in pixels is the
// width and height the file gives itself (one unit of the drawing is one pixel).
//
// RegisterArtwork turns the drawings into the module's bitmap and icon resources, with
// their pixels, when the module registers its artwork.
// Everything here is constant and may be used from any thread.
#pragma once

#include <span>
#include <string_view>

#include "platform/win/toolbar/image_list.h"
#include "platform/win/win_types.h"

// The toolbar's button strip: sixteen cells of 16x16 side by side, cell n at x = 16n,
// in two forms of one drawing. The 32-bit form keeps the drawing's alpha. The 8-bit
// form is derived from it: a pixel the drawing covers less than half becomes
// kToolbarStripTransparent, every other pixel takes its colour over that one, opaque.
// The drawing uses a few flat colours, never the transparent one, so an 8-bit palette
// holds them all.
inline constexpr int kToolbarStripAlphaId = 201;
inline constexpr int kToolbarStrip8BitId = 202;
inline constexpr COLORREF kToolbarStripTransparent = RGB(224, 223, 227);
inline constexpr int kToolbarCellSize = 16;

// The create-database wizard's banner across the top of its pages (327 dialog units,
// 490 pixels wide), and the information sign beside the advice on its pages and in the
// update notice (21 by 20 dialog units, a 32x32 icon).
inline constexpr int kWizardBannerId = 135;
inline constexpr int kInformationIconId = 144;

// One SVG file of the artwork: its name in art/, its text, and the size in pixels of
// its root element's width and height.
struct ArtworkSource {
  std::string_view file;
  std::string_view svg;
  int width;
  int height;
};

enum class ArtworkKind {
  kBitmap,  // loaded as IMAGE_BITMAP
  kIcon,    // loaded as IMAGE_ICON; square
};

// One picture resource of the module.
struct Artwork {
  int id;
  ArtworkKind kind;
  int bitsPerPixel;      // 32 (with alpha), 24 (opaque) or 8 (with `transparent`)
  COLORREF transparent;  // of an 8-bit bitmap, the colour of its transparent pixels;
                         // CLR_NONE for the others
  const ArtworkSource* source;
};

// Every picture, ordered by id. Several pictures may share a source (two forms of one
// drawing).
std::span<const Artwork> ArtworkTable();

// The picture of resource `id`, or null when the module has none.
const Artwork* FindArtwork(int id);

// Registers every picture of the table as a resource of `module` drawn from its
// artwork at its size and depth (RegisterBitmapResourceSvg, RegisterIconResourceSvg),
// replacing earlier registrations of the same ids. Registering again keeps the
// resources as they are: pictures loaded before stay the ones loaded now, and the
// drawings are turned into pixels once per module. FALSE, with the last error of the first registration
// that failed, when one fails; the others are still registered.
BOOL RegisterArtwork(HINSTANCE module);
