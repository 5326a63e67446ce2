// The canvas's pointer pictures, drawn at run time: the colour-pick dropper (the
// converter's "CURSOR_PICKCOLOR" and the editor's cursor 103) and the editor's open hand
// (cursor 101). A QGuiApplication must exist.
#pragma once

#include <QCursor>
#include <optional>
#include <string_view>

namespace canvas {

constexpr int CursorSize = 32;

// 32 x 32, hot spot (9, 23): the dropper's tip.
QCursor PickColorCursor();
// 32 x 32, hot spot (8, 9).
QCursor OpenHandCursor();

// By resource name: "CURSOR_PICKCOLOR", "103" (the dropper) or "101" (the hand).
std::optional<QCursor> LoadCursorResource(std::string_view name);

}  // namespace canvas
