/*
 * Supplies the script that gives an ordinary browser page its window.__QUORVEL__ object. Calls are
 * posted to /__e2e/invoke and settle with the answer's value or error text, while a repeating poll
 * of /__e2e/events passes messages to callbacks registered by number. Both requests carry the same
 * session id, by which the host tells this page load from a replaced one.
 */
#include "tools/e2e_host/bridge_script.hpp"

namespace quorvel_lib::e2e {

// The view points at a string literal, so it stays valid for the whole run. After a batch the next
// poll starts at once, since the host does the waiting; a failed poll is retried after 250 ms, and
// a 409 ends polling for good. With 5 acknowledged, a batch of 5 and 6 runs only 6. The number is
// stored before the callback runs.
std::string_view bridge_script()
{
    // The session id names this page load; events are acknowledged by the sequence number of
    // the last one handled, so a poll that fails midway loses nothing.
    return R"JS((function () {
  if (window.__QUORVEL__) return;
  var session = Array.prototype.map.call(crypto.getRandomValues(new Uint8Array(16)), function (b) {
    return (b < 16 ? "0" : "") + b.toString(16);
  }).join("");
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
    var body = JSON.stringify({ session: session, cmd: String(cmd), args: args === undefined || args === null ? {} : args });
    return fetch("/__e2e/invoke", { method: "POST", headers: { "Content-Type": "application/json" }, body: body })
      .then(function (response) { return response.json(); }, function () {
        throw String(cmd) + " failed: the test host cannot be reached";
      })
      .then(function (answer) {
        if (answer && answer.ok) return answer.value === undefined ? null : answer.value;
        throw (answer && typeof answer.error === "string") ? answer.error : String(cmd) + " failed";
      });
  }
  var acknowledged = 0;
  function poll() {
    fetch("/__e2e/events?session=" + session + "&after=" + acknowledged)
      .then(function (response) {
        if (response.status === 409) return null;
        if (!response.ok) throw new Error("event poll failed: " + response.status);
        return response.json();
      })
      .then(function (batch) {
        if (batch === null) return;
        batch.forEach(function (d) {
          if (d.seq <= acknowledged) return;
          acknowledged = d.seq;
          runCallback(d.handler, d.message);
        });
        poll();
      }, function (e) {
        console.error(e);
        setTimeout(poll, 250);
      });
  }
  Object.defineProperty(window, "__QUORVEL__", {
    value: Object.freeze({ invoke: invoke, transformCallback: transformCallback, runCallback: runCallback }),
    writable: false, configurable: false, enumerable: false
  });
  poll();
})();
)JS";
}

} // namespace quorvel_lib::e2e
