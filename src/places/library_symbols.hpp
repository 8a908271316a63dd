#pragma once

#include <dlfcn.h>

namespace velorin::places {

// A function of a library opened with dlopen, found by its symbol; false when
// the library has no such symbol.
template <class Function>
bool bindSymbol(void* handle, const char* symbol, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, symbol));
  return function != nullptr;
}

}  // namespace velorin::places
