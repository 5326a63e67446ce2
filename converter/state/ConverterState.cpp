/*
 * Returns one function-local static state, built on the first call.
 */
#include "converter/state/ConverterState.h"

ConverterState& Shared() {
  static ConverterState state;
  return state;
}
