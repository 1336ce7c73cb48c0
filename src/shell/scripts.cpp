/*
 * Holds two JavaScript sources for the page. One defines window.__QUORVEL__, which sends calls to
 * the native side and runs page callbacks by number; the other turns mouse presses into window
 * commands and needs that object when a press comes.
 */
#include "shell/scripts.hpp"

namespace quorvel_lib::shell::scripts {

// Callback ids count up from 1, and an unknown id is ignored. A once entry is deleted before it
// runs, so it cannot fire twice even if it throws. Injected again into the same page, the script
// returns at once and keeps the registered callbacks.
std::string_view bridge()
{
    // Every call resolves on the native side with {ok, value} or {ok: false, error}; the
    // rejection is the plain error text, as the page expects.
    return R"JS((function () {
  if (window.__QUORVEL__) return;
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quorvel;
  var callbacks = new Map();
  var nextId = 1;
  function transformCallback(fn, once) {
    var id = nextId++;
    callbacks.set(id, { fn: fn, once: !!once });
    return id;
  }
  function runCallback(id, data) {
    var entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    try { entry.fn(data); } catch (e) { console.error(e); }
  }
  function invoke(cmd, args) {
    if (!handler) return Promise.reject('The native shell is not available');
    var message = { cmd: String(cmd), args: args === undefined || args === null ? {} : args };
    return handler.postMessage(message).then(function (answer) {
      if (answer && answer.ok) return answer.value === undefined ? null : answer.value;
      throw (answer && typeof answer.error === 'string') ? answer.error : String(cmd) + ' failed';
    });
  }
  Object.defineProperty(window, '__QUORVEL__', {
    value: Object.freeze({ invoke: invoke, transformCallback: transformCallback, runCallback: runCallback }),
    writable: false, configurable: false, enumerable: false
  });
})();
)JS";
}

// Looks at the pressed element alone, not its parents, so a child needs its own mark. The capture
// phase lets it stop the event before handlers further down see it. A click count of 2 toggles
// maximise; 1 or 3 starts a drag.
std::string_view drag_regions()
{
    return R"JS((function () {
  var attribute = 'data-quorvel-drag-region';
  document.addEventListener('mousedown', function (e) {
    if (e.button !== 0 || !(e.target instanceof Element)) return;
    var mark = e.target.getAttribute(attribute);
    if (mark === null || mark === 'false') return;
    e.preventDefault();
    e.stopImmediatePropagation();
    var cmd = e.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging';
    window.__QUORVEL__.invoke(cmd).catch(function (err) { console.error(err); });
  }, true);
})();
)JS";
}

} // namespace quorvel_lib::shell::scripts
