// The header's texts as the property handler gives them to Explorer: a
// field's bytes in the system's ANSI code page (made lossless as everywhere
// in Varnick, platform/ansi.h), as UTF-16.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace shell {

std::u16string FieldUtf16(std::span<const std::uint8_t> field);

}  // namespace shell
