// The properties the property handler gives, by their keys, and the lists
// that name them in the file type's registration (what Explorer's Details
// tab, preview pane and tooltip show). The tests and the registration read
// them from here.
#pragma once

#include <windows.h>
#include <propsys.h>

#include <array>

#include "property_lists.h"

namespace shell {

// System.Title
inline constexpr PROPERTYKEY kTitleKey = {
    {0xf29f85e0, 0x4ff9, 0x1068, {0xab, 0x91, 0x08, 0x00, 0x2b, 0x27, 0xb3, 0xd9}}, 2};
// System.Company
inline constexpr PROPERTYKEY kCompanyKey = {
    {0xd5cdd502, 0x2e9c, 0x101b, {0x93, 0x97, 0x08, 0x00, 0x2b, 0x2c, 0xf9, 0xae}}, 15};
// System.Document.DocumentID: the ID.
inline constexpr PROPERTYKEY kIdKey = {
    {0xe08805c8, 0xe395, 0x40df, {0x80, 0xd2, 0x54, 0xf0, 0xd6, 0xc4, 0x31, 0x54}}, 100};
// System.Media.FrameCount: the icon's frame count.
inline constexpr PROPERTYKEY kFrameCountKey = {
    {0x6444048f, 0x4c8b, 0x11d1, {0x8b, 0x70, 0x08, 0x00, 0x36, 0xb1, 0x1a, 0x03}}, 12};

inline constexpr std::array<PROPERTYKEY, 4> kHeaderProperties{kTitleKey, kCompanyKey, kIdKey, kFrameCountKey};

// The file type's property lists, as the registry holds them: from
// resources/windows/property-lists.txt, which the installer reads too.
inline constexpr wchar_t kFullDetails[] = VARNICK_FULL_DETAILS;
inline constexpr wchar_t kPreviewDetails[] = VARNICK_PREVIEW_DETAILS;
inline constexpr wchar_t kInfoTip[] = VARNICK_INFO_TIP;

}  // namespace shell
