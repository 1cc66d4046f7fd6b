// The "SysLink" window class: text with <a href="..." id="...">...</a> links. A click
// on a link (or Enter while the control has the focus) sends NM_CLICK (NM_RETURN) with
// an NMLINK naming the link to the parent. The shown text lies on one line, each
// character 6 pixels wide, so link i covers x from 6 * (its first character) up to
// 6 * (the character after its last); LM_HITTEST answers for a point. Text is 8-bit
// UTF-8 here, so the LITEM strings are char arrays.
#pragma once

#include "platform/win/win_types.h"

constexpr int MAX_LINKID_TEXT = 48;
constexpr int L_MAX_URL_LENGTH = 2048 + 32 + 4;

constexpr UINT LIF_ITEMINDEX = 0x1;
constexpr UINT LIF_STATE = 0x2;
constexpr UINT LIF_ITEMID = 0x4;
constexpr UINT LIF_URL = 0x8;

constexpr UINT LIS_FOCUSED = 0x1;
constexpr UINT LIS_ENABLED = 0x2;
constexpr UINT LIS_VISITED = 0x4;

constexpr UINT LM_HITTEST = WM_USER + 0x300;
constexpr UINT LM_GETIDEALHEIGHT = WM_USER + 0x301;
constexpr UINT LM_SETITEM = WM_USER + 0x302;
constexpr UINT LM_GETITEM = WM_USER + 0x303;

struct LITEM {
  UINT mask;
  int iLink;
  UINT state;
  UINT stateMask;
  char szID[MAX_LINKID_TEXT];
  char szUrl[L_MAX_URL_LENGTH];
};

struct NMLINK {
  NMHDR hdr;
  LITEM item;
};

struct LHITTESTINFO {
  POINT pt;
  LITEM item;
};

constexpr const char WC_LINK[] = "SysLink";
