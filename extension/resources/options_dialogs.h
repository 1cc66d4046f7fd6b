// The options sheet's seven page templates and the update dialog's template, as
// resources of the extension's module. Each page is 309 by 193 dialog units; its
// caption is the title of its tab. The pages' lists carry no lines: the pages fill
// them when they open.
#pragma once

#include "platform/win/win_types.h"

// Page "General".
inline constexpr int kGeneralPageId = 110;
inline constexpr int kDisplayLabelsId = 314;
inline constexpr int kDisplayProductLabelId = 315;
inline constexpr int kDisableUpdateChecksId = 316;
inline constexpr int kFirstButtonCheckId = 317;  // 317 to 325: the nine buttons in position order
inline constexpr int kButtonChecks = 9;
inline constexpr int kAboutLinkId = 210;

// Page "Tavisko Database".
inline constexpr int kDatabasePageId = 108;
inline constexpr int kDisplayValuesId = 326;
inline constexpr int kAutoLoginId = 327;
inline constexpr int kStayLoggedInId = 347;
inline constexpr int kLogOutAfterId = 343;
inline constexpr int kMinutesEditId = 344;
inline constexpr int kMinutesUpDownId = 345;
inline constexpr int kLoginEachSessionId = 346;

// Page "Document".
inline constexpr int kDocumentPageId = 109;
inline constexpr int kDocumentActionListId = 341;
inline constexpr int kDocSavePathEditId = 305;
inline constexpr int kDocSavePathBrowseId = 306;
inline constexpr int kDocFormattingId = 318;

// Page "Browser Controls".
inline constexpr int kBrowserPageId = 111;
inline constexpr int kBrowserActionListId = 341;

// Page "General Content".
inline constexpr int kContentPageId = 107;
inline constexpr int kWalkMaxListId = 303;
inline constexpr int kSizeMinListId = 304;
inline constexpr int kPageTimeoutListId = 307;
inline constexpr int kSaveSubFoldersId = 308;
inline constexpr int kPromptPathId = 312;
inline constexpr int kImageLinksOnlyId = 311;
inline constexpr int kSameDomainId = 310;

// Page "Visual Content".
inline constexpr int kVisualPageId = 223;
inline constexpr int kImageEnabledId = 348;
inline constexpr int kImagePathEditId = 349;
inline constexpr int kImagePathBrowseId = 352;
inline constexpr int kImageTypesEditId = 351;
inline constexpr int kVideoEnabledId = 319;
inline constexpr int kVideoPathEditId = 350;
inline constexpr int kVideoPathBrowseId = 353;
inline constexpr int kVideoTypesEditId = 307;

// Page "Audio Content".
inline constexpr int kAudioPageId = 224;
inline constexpr int kAudioEnabledId = 354;
inline constexpr int kAudioPathEditId = 308;
inline constexpr int kAudioPathBrowseId = 309;
inline constexpr int kAudioTypesEditId = 310;

inline constexpr int kOptionsPageWidth = 309;
inline constexpr int kOptionsPageHeight = 193;

// The update dialog: its text, and Download, Remind Later (the default button) and
// Disable Checks. Escape and the close box give IDCANCEL.
inline constexpr int kUpdateDialogId = 203;
inline constexpr int kUpdateTextId = 225;
inline constexpr int kUpdateDownloadId = 213;
inline constexpr int kUpdateRemindLaterId = 312;
inline constexpr int kUpdateDisableChecksId = 215;
// The icon beside the text, a resource that the artwork registers.
inline constexpr int kUpdateIconId = 144;

// Registers the seven page templates under `module`, replacing earlier ones.
void RegisterOptionsPageResources(HINSTANCE module);
// Registers the update dialog's template under `module`.
void RegisterUpdateDialogResource(HINSTANCE module);
