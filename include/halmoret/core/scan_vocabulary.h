#pragma once
/// @file
/// The words of a scan step, shared by the keyboard and every scanner that
/// drives it: what a host passes as `nType` and `ID` to
/// `clsLindquay.Timer(ID, CLSID, nType)`. They are the keyboard's own key
/// numbering, so they stand with the keyboard logic, below everything that
/// scans it: the host kit's scanner and the reference host read them from
/// here. Constants only, no Qt, no code to link.

#include <array>
#include <cstdint>

namespace halmoret::core::scan {

/// `nType` 0: `ID` is a key number; its frame is painted and its button
/// takes the focus.
inline constexpr std::int16_t Item = 0;
/// `nType` 1: `ID` is a group number; every frame of the group is painted,
/// the focus stays where it was.
inline constexpr std::int16_t Group = 1;
/// `nType` 2: every frame is painted, whatever the `ID`.
inline constexpr std::int16_t AllKeys = 2;

/// No key has this number: an Item step with it clears the highlight.
inline constexpr std::int16_t NoKey = 0;

/// The key numbers a scanner steps over, in order: the four action keys. The
/// Next key is not scanned (it is shown only in directed scanning).
inline constexpr std::array<std::int16_t, 4> ScannedKeys{1, 2, 3, 4};
/// The groups, in order; every scanned key is in group 1.
inline constexpr std::array<std::int16_t, 1> Groups{1};
/// The group of each scanned key and of the Next key.
inline constexpr std::int16_t KeyGroup = Groups[0];
/// The Next key's numbers, one per cell of its row (item scanning never
/// reaches them).
inline constexpr std::array<std::int16_t, 2> NextKeyNumbers{5, 6};

}  // namespace halmoret::core::scan
