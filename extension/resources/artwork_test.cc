#include "extension/resources/artwork.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "extension/resources/database_dialogs.h"
#include "extension/resources/icon_ids.h"
#include "platform/win/toolbar/bitmap.h"
#include "platform/win/toolbar/image_list.h"
#include "testing/picture_probes.h"

namespace {

// A module of its own, so that every picture found is one RegisterArtwork registered.
HINSTANCE ArtworkModule() {
  static char anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}

// What the pictures' users load: the tree's 16x16 icons, the toolbar's strip of
// sixteen 16x16 cells in both forms, the database dialogs' banner (216 by 32 dialog
// units), the wizard's banner across its 327 dialog units and its 32x32 sign.
struct WantedPicture {
  int id;
  ArtworkKind kind;
  int width, height, bitsPerPixel;
  COLORREF transparent;
};

std::vector<WantedPicture> WantedPictures() {
  std::vector<WantedPicture> wanted;
  for (int id : kTreeIconsInOrder) wanted.push_back({id, ArtworkKind::kIcon, 16, 16, 32, CLR_NONE});
  wanted.push_back({kToolbarStripAlphaId, ArtworkKind::kBitmap, 256, 16, 32, CLR_NONE});
  wanted.push_back({kToolbarStrip8BitId, ArtworkKind::kBitmap, 256, 16, 8, RGB(224, 223, 227)});
  wanted.push_back({kDatabaseBannerId, ArtworkKind::kBitmap, 324, 52, 24, CLR_NONE});
  wanted.push_back({kWizardBannerId, ArtworkKind::kBitmap, 490, 52, 24, CLR_NONE});
  wanted.push_back({kInformationIconId, ArtworkKind::kIcon, 32, 32, 32, CLR_NONE});
  return wanted;
}

pugi::xml_document ParseSvg(const Artwork& art) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(art.source->svg.data(), art.source->svg.size());
  EXPECT_TRUE(parsed) << art.source->file << ": " << parsed.description() << " at " << parsed.offset;
  return document;
}

// The id an attribute refers to: "#name" in an href, "url(#name)" in a paint or filter;
// empty for none.
std::string Reference(std::string_view name, std::string_view value) {
  if (name == "href" || name == "xlink:href") return value.starts_with("#") ? std::string(value.substr(1)) : "";
  if (value.starts_with("url(#") && value.ends_with(")")) return std::string(value.substr(5, value.size() - 6));
  return {};
}

TEST(ArtworkTest, EveryPictureInUseHasItsArtwork) {
  const std::vector<WantedPicture> wanted = WantedPictures();
  for (const WantedPicture& picture : wanted) {
    SCOPED_TRACE(picture.id);
    const Artwork* art = FindArtwork(picture.id);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->id, picture.id);
    EXPECT_EQ(art->kind, picture.kind);
    EXPECT_EQ(art->source->width, picture.width);
    EXPECT_EQ(art->source->height, picture.height);
    EXPECT_EQ(art->bitsPerPixel, picture.bitsPerPixel);
    EXPECT_EQ(art->transparent, picture.transparent);
  }
  // No picture that nobody loads, and ids that are no picture find none.
  EXPECT_EQ(ArtworkTable().size(), wanted.size());
  EXPECT_EQ(FindArtwork(0), nullptr);
  EXPECT_EQ(FindArtwork(122), nullptr);
  EXPECT_EQ(FindArtwork(0xFFFF), nullptr);
  // The strip's two forms are one drawing; every other picture has its own.
  EXPECT_EQ(FindArtwork(kToolbarStripAlphaId)->source, FindArtwork(kToolbarStrip8BitId)->source);
  std::set<std::string_view> files;
  for (const Artwork& art : ArtworkTable()) files.insert(art.source->file);
  EXPECT_EQ(files.size(), wanted.size() - 1);
}

// Each drawing is an SVG whose own width, height and viewBox give the size the table
// registers, one unit a pixel, and whose references to its own parts all resolve.
TEST(ArtworkTest, EachDrawingIsAnSvgOfItsSize) {
  for (const Artwork& art : ArtworkTable()) {
    SCOPED_TRACE(std::string(art.source->file));
    const pugi::xml_document document = ParseSvg(art);
    const pugi::xml_node svg = document.document_element();
    ASSERT_STREQ(svg.name(), "svg");
    EXPECT_STREQ(svg.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
    EXPECT_EQ(svg.attribute("width").as_int(), art.source->width);
    EXPECT_EQ(svg.attribute("height").as_int(), art.source->height);
    EXPECT_EQ(std::string(svg.attribute("viewBox").value()),
              "0 0 " + std::to_string(art.source->width) + " " + std::to_string(art.source->height));

    std::set<std::string> ids;
    std::vector<std::string> references;
    for (const pugi::xpath_node& found : document.select_nodes("//*")) {
      for (const pugi::xml_attribute& attribute : found.node().attributes()) {
        const std::string_view name = attribute.name();
        if (name == "id") ids.insert(attribute.value());
        const std::string reference = Reference(name, attribute.value());
        if (!reference.empty()) references.push_back(reference);
      }
    }
    for (const std::string& reference : references) EXPECT_TRUE(ids.contains(reference)) << "#" << reference;
  }
}

// The 8-bit strip keeps RGB(224, 223, 227) for its transparent pixels, so a drawing
// in that colour would show holes there; a gradient would not fit its palette.
TEST(ArtworkTest, TheStripDrawsInFlatColoursOtherThanTheTransparentOne) {
  const Artwork* strip = FindArtwork(kToolbarStrip8BitId);
  ASSERT_NE(strip, nullptr);
  const pugi::xml_document document = ParseSvg(*strip);
  int colours = 0;
  for (const pugi::xpath_node& found : document.select_nodes("//*")) {
    for (const char* paint : {"fill", "stroke", "stop-color", "flood-color"}) {
      const pugi::xml_attribute attribute = found.node().attribute(paint);
      if (!attribute) continue;
      const std::string value = attribute.value();
      SCOPED_TRACE(std::string(found.node().name()) + " " + paint + "=" + value);
      if (value == "none") continue;
      ASSERT_EQ(value.size(), 7u);
      ASSERT_EQ(value[0], '#');
      const unsigned long rgb = std::strtoul(value.c_str() + 1, nullptr, 16);
      const COLORREF colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
      EXPECT_NE(colour, strip->transparent);
      ++colours;
    }
  }
  EXPECT_GT(colours, 0);
}

TEST(ArtworkTest, ARegisteredModuleLoadsEachPictureAtItsSize) {
  ASSERT_TRUE(RegisterArtwork(ArtworkModule()));
  for (const Artwork& art : ArtworkTable()) {
    SCOPED_TRACE(art.id);
    if (art.kind == ArtworkKind::kBitmap) {
      BitmapShape shape{};
      ASSERT_TRUE(GetBitmapShape(LoadBitmapA(ArtworkModule(), MAKEINTRESOURCEA(art.id)), &shape));
      EXPECT_EQ(shape.width, art.source->width);
      EXPECT_EQ(shape.height, art.source->height);
      EXPECT_EQ(shape.bitsPerPixel, art.bitsPerPixel);
    } else {
      const int size = art.source->width;
      EXPECT_NE(LoadImageA(ArtworkModule(), MAKEINTRESOURCEA(art.id), IMAGE_ICON, size, size, 0), nullptr);
      EXPECT_EQ(LoadImageA(ArtworkModule(), MAKEINTRESOURCEA(art.id), IMAGE_ICON, size * 2, size * 2, 0), nullptr);
    }
  }

  // Both forms of the strip make sixteen cells of an image list, the way the toolbar
  // loads them with and without alpha pictures.
  HIMAGELIST alpha = ImageList_LoadImageA(ArtworkModule(), MAKEINTRESOURCEA(kToolbarStripAlphaId), kToolbarCellSize,
                                          0, CLR_NONE, IMAGE_BITMAP, LR_CREATEDIBSECTION);
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(alpha), 16);
  ImageList_Destroy(alpha);
  HIMAGELIST masked = ImageList_Create(kToolbarCellSize, kToolbarCellSize, ILC_COLORDDB | ILC_MASK, 12, 1);
  ImageList_AddMasked(masked, LoadBitmapA(ArtworkModule(), MAKEINTRESOURCEA(kToolbarStrip8BitId)),
                      kToolbarStripTransparent);
  EXPECT_EQ(ImageList_GetImageCount(masked), 16);
  ImageList_Destroy(masked);
}

// The toolbar's two strips as its image lists draw them over white: the 8-bit form
// draws the cells the alpha form draws, in its colours where it covers at least half,
// and never shows its transparent colour.
TEST(ArtworkTest, BothFormsOfTheStripDrawTheSamePictures) {
  ASSERT_TRUE(RegisterArtwork(ArtworkModule()));
  HIMAGELIST alpha = ImageList_LoadImageA(ArtworkModule(), MAKEINTRESOURCEA(kToolbarStripAlphaId), kToolbarCellSize,
                                          0, CLR_NONE, IMAGE_BITMAP, LR_CREATEDIBSECTION);
  HIMAGELIST masked = ImageList_Create(kToolbarCellSize, kToolbarCellSize, ILC_COLORDDB | ILC_MASK, 12, 1);
  ImageList_AddMasked(masked, LoadBitmapA(ArtworkModule(), MAKEINTRESOURCEA(kToolbarStrip8BitId)),
                      kToolbarStripTransparent);
  constexpr COLORREF kWhite = RGB(255, 255, 255);
  for (int cell = 0; cell < 16; ++cell) {
    SCOPED_TRACE(cell);
    picture_probes::Canvas smooth(16, 16), keyed(16, 16);
    ASSERT_TRUE(ImageList_Draw(alpha, cell, smooth.dc(), 0, 0, ILD_TRANSPARENT));
    ASSERT_TRUE(ImageList_Draw(masked, cell, keyed.dc(), 0, 0, ILD_TRANSPARENT));
    int smooth_ink = 0, keyed_ink = 0;
    for (int y = 0; y < kToolbarCellSize; ++y) {
      for (int x = 0; x < kToolbarCellSize; ++x) {
        const COLORREF keyed_color = GetPixel(keyed.dc(), x, y);
        EXPECT_NE(keyed_color, kToolbarStripTransparent) << x << "," << y;
        if (GetPixel(smooth.dc(), x, y) != kWhite) ++smooth_ink;
        if (keyed_color == kWhite) continue;
        ++keyed_ink;
        // Laid over the transparent colour instead of white: a little darker at most.
        EXPECT_TRUE(picture_probes::Near(keyed_color, GetPixel(smooth.dc(), x, y), 20)) << x << "," << y;
      }
    }
    if (smooth_ink == 0) {
      EXPECT_EQ(keyed_ink, 0) << "a cell without a picture stays empty";
    } else {
      EXPECT_GT(keyed_ink, smooth_ink / 2);
    }
  }
  ImageList_Destroy(alpha);
  ImageList_Destroy(masked);
}

}  // namespace
