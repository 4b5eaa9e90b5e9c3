// Waiting for the page: a promise awaited as a blocking call (web_files.h).
#include <emscripten.h>
#include <emscripten/val.h>

#include "platform/web_files.h"

using emscripten::val;

namespace platform::web {
namespace {

int waitingCalls = 0;

// Turns a promise into one that always settles with {ok, value}, so that a
// rejection reaches the C++ caller as a value rather than a JavaScript
// exception, which no C++ handler could catch.
EM_JS(void, varnick_install_settle, (), {
  if (!globalThis.varnickSettle) {
    globalThis.varnickSettle = function(promise) {
      return Promise.resolve(promise).then(function(value) { return {ok: true, value: value}; },
                                           function(error) { return {ok: false, error: String(error)}; });
    };
  }
});

}  // namespace

std::optional<val> Await(const val& promise) {
  varnick_install_settle();
  ++waitingCalls;
  const val settled = val::global("varnickSettle")(promise).await();
  --waitingCalls;
  if (!settled["ok"].as<bool>()) return std::nullopt;
  return settled["value"];
}

bool Waiting() { return waitingCalls > 0; }

}  // namespace platform::web
