/*
 * Holds the program's single EditorState in a static slot, created on the first Editor() call and
 * replaced whole by ResetEditor.
 */
#include "gifeditor/core/EditorState.h"

#include <memory>

namespace {

std::unique_ptr<EditorState>& Slot() {
  static std::unique_ptr<EditorState> state;
  return state;
}

}  // namespace

EditorState& Editor() {
  if (!Slot()) Slot() = std::make_unique<EditorState>();
  return *Slot();
}

void ResetEditor() { Slot() = std::make_unique<EditorState>(); }
