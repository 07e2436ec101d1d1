#pragma once

// The plug-in's name as hosts, preset files and the about box show it, and the
// short identifier that is the root tag of its host state and preset files.
namespace kolt
{
inline constexpr const char* productName = "Grovane Corvelle Effect";
inline constexpr const char* productId = "Corvelle";
}  // namespace kolt
