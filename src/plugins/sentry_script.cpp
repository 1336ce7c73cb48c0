/*
 * Supplies the JavaScript that gives the page its error reporter. Explicit captures and the two
 * window listeners build an event, which capture completes with an id, a time and the page address
 * and sends as an envelope; breadcrumbs take a shorter path through their own command. Sending is
 * fire-and-forget: a missing host or a rejected call is swallowed, so reporting cannot raise new
 * errors that would be reported in turn.
 */
#include "plugins/sentry.hpp"

namespace quorvel_lib::plugins::sentry {

// Kept small on purpose: it reports what the page hands it and uncaught failures, and records
// nothing on its own (no console, network or event-bus breadcrumbs), so no RPC payload can slip
// into a report. The native side scrubs again all the same.
std::string_view reporter_script()
{
    return R"js((function () {
  "use strict";
  if (window.Sentry) return;
  function host() { return window.__QUORVEL__; }
  function send(cmd, args) {
    var h = host();
    if (!h || typeof h.invoke !== "function") return;
    try { Promise.resolve(h.invoke(cmd, args)).catch(function () {}); } catch (e) {}
  }
  function eventId() {
    var bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    return Array.prototype.map.call(bytes, function (b) { return (b < 16 ? "0" : "") + b.toString(16); }).join("");
  }
  function frames(stack) {
    if (typeof stack !== "string") return [];
    var out = [];
    stack.split("\n").forEach(function (line) {
      var m = /^\s*at (?:(.*?) \()?(.*?):(\d+):(\d+)\)?\s*$/.exec(line) || /^\s*(.*?)@(.*?):(\d+):(\d+)\s*$/.exec(line);
      if (!m) return;
      out.push({ "function": m[1] || "?", filename: m[2], lineno: +m[3], colno: +m[4], in_app: true });
    });
    return out.reverse();
  }
  function exceptionOf(err) {
    var isObject = err !== null && typeof err === "object";
    var type = isObject && typeof err.name === "string" && err.name ? err.name : "Error";
    var value;
    if (isObject && typeof err.message === "string") value = err.message;
    else if (isObject) value = "Non-Error exception captured";
    else value = String(err);
    var exception = { type: type, value: value, mechanism: { type: "generic", handled: true } };
    var stack = frames(isObject ? err.stack : undefined);
    if (stack.length) exception.stacktrace = { frames: stack };
    return exception;
  }
  function capture(event) {
    event.event_id = eventId();
    event.timestamp = Date.now() / 1000;
    event.platform = "javascript";
    event.request = { url: location.origin + location.pathname };
    var envelope = JSON.stringify({ event_id: event.event_id, sent_at: new Date().toISOString() }) + "\n" +
      JSON.stringify({ type: "event" }) + "\n" + JSON.stringify(event) + "\n";
    send("plugin:sentry|envelope", { envelope: envelope });
    return event.event_id;
  }
  var Sentry = {
    captureException: function (err) {
      return capture({ level: "error", exception: { values: [exceptionOf(err)] } });
    },
    captureMessage: function (message, level) {
      return capture({ level: level || "info", message: { formatted: String(message) } });
    },
    addBreadcrumb: function (crumb) {
      if (!crumb || typeof crumb !== "object") return;
      var b = { timestamp: Date.now() / 1000 };
      ["type", "category", "message", "level"].forEach(function (k) {
        if (typeof crumb[k] === "string") b[k] = crumb[k];
      });
      send("plugin:sentry|breadcrumb", { breadcrumb: b });
    }
  };
  window.addEventListener("error", function (e) {
    var ex = exceptionOf(e.error || e.message);
    ex.mechanism = { type: "onerror", handled: false };
    capture({ level: "error", exception: { values: [ex] } });
  });
  window.addEventListener("unhandledrejection", function (e) {
    var ex = exceptionOf(e.reason);
    ex.mechanism = { type: "onunhandledrejection", handled: false };
    capture({ level: "error", exception: { values: [ex] } });
  });
  Object.defineProperty(window, "Sentry", { value: Object.freeze(Sentry), writable: false, configurable: false });
})();
)js";
}

} // namespace quorvel_lib::plugins::sentry
