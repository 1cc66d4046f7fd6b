// Resource ids of the icons of the side panel's tree, each a 16x16 icon of the
// extension's module, and the order of the tree's image list.
#pragma once

inline constexpr int kIconFolder = 118;
inline constexpr int kIconFolderUnused = 119;  // loaded with the others, shown by no node
inline constexpr int kIconDatabase = 120;
inline constexpr int kIconWebForms = 121;
inline constexpr int kIconPersonalData = 123;
inline constexpr int kIconInformationLine = 126;
inline constexpr int kIconWebFormEntry = 127;
inline constexpr int kIconWebFormValue = 129;
inline constexpr int kIconInformation = 141;
inline constexpr int kIconPersonalItem = 145;
inline constexpr int kIconFolderNotes = 149;

inline constexpr int kTreeIconSize = 16;

// The icons in the order of the image list's indices (the tree's TreeImage).
inline constexpr int kTreeIconsInOrder[] = {kIconDatabase,     kIconWebForms,       kIconFolder,
                                            kIconFolderUnused, kIconInformationLine, kIconFolderNotes,
                                            kIconWebFormEntry, kIconWebFormValue,    kIconPersonalData,
                                            kIconInformation,  kIconPersonalItem};
