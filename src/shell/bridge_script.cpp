#include "shell/bridge_script.hpp"

namespace hadrel::shell {
namespace {

// Each transport defines `send(text)`, a promise of the answer text, and `receive(deliver)`,
// which hands event batches (JSON text) to `deliver`; it returns early when its web view's
// channel is absent.
constexpr std::string_view kWebKitTransport = R"js(
  const handlers = window.webkit && window.webkit.messageHandlers;
  const port = handlers && handlers.hadrel;
  if (!port) return;
  const send = (text) => port.postMessage(text);
  const receive = (deliver) => Object.defineProperty(window, '__HADREL_EVENTS__', { value: deliver });
)js";

// Web messages carry no answer: each call has a number, and the shell's answer names it.
constexpr std::string_view kPostedTransport = R"js(
  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  const waiting = new Map();
  let nextCall = 1;
  let deliverEvents = null;
  webview.addEventListener('message', (e) => {
    if (typeof e.data !== 'string') return;
    const message = JSON.parse(e.data);
    if (typeof message.call === 'number') {
      const resolve = waiting.get(message.call);
      if (!resolve) return;
      waiting.delete(message.call);
      resolve(message.answer);
    } else if (typeof message.events === 'string' && deliverEvents) {
      deliverEvents(message.events);
    }
  });
  const send = (text) =>
    new Promise((resolve) => {
      const call = nextCall++;
      waiting.set(call, resolve);
      webview.postMessage(JSON.stringify({ call, message: text }));
    });
  const receive = (deliver) => {
    deliverEvents = deliver;
  };
)js";

constexpr std::string_view kScriptStart = R"js((() => {
  'use strict';
  if (window.top !== window || window.__HADREL__) return;
)js";

constexpr std::string_view kScriptCore = R"js(
  // Every message is JSON text; the answer is {"ok": value} or {"error": failure}.
  const post = async (message) => {
    const answer = JSON.parse(await send(JSON.stringify(message)));
    if (Object.prototype.hasOwnProperty.call(answer, 'error')) throw answer.error;
    return answer.ok;
  };

  // The shell is told about the first listener of an event and about the last one leaving.
  const listeners = new Map();
  const deliver = (batch) => {
    for (const { event, payload } of JSON.parse(batch)) {
      const set = listeners.get(event);
      if (!set) continue;
      for (const handler of Array.from(set)) {
        try {
          handler(payload);
        } catch (failure) {
          console.error(failure);
        }
      }
    }
  };

  const bridge = {
    invoke(command, args) {
      return post({ kind: 'invoke', cmd: String(command), args: args === undefined ? {} : args });
    },
    listen(event, handler) {
      const name = String(event);
      let set = listeners.get(name);
      const first = !set;
      if (first) {
        set = new Set();
        listeners.set(name, set);
      }
      const entry = (payload) => handler(payload);
      set.add(entry);
      const drop = () => {
        if (!set.delete(entry) || set.size > 0) return false;
        if (listeners.get(name) === set) listeners.delete(name);
        return true;
      };
      const unlisten = () => {
        if (drop()) post({ kind: 'unlisten', event: name }).catch(() => {});
      };
      if (!first) return Promise.resolve(unlisten);
      return post({ kind: 'listen', event: name }).then(
        () => unlisten,
        (failure) => {
          drop();
          throw failure;
        },
      );
    },
    window(action) {
      return post({ kind: 'window', action: String(action) }).then(() => undefined);
    },
    openFile(options) {
      const title = options && options.title != null ? String(options.title) : '';
      return post({ kind: 'openFile', title });
    },
  };

  receive(deliver);
  Object.defineProperty(window, '__HADREL__', { value: Object.freeze(bridge), enumerable: true });
})();
)js";

constexpr std::string_view kDeliveryBody = "if (window.__HADREL_EVENTS__) window.__HADREL_EVENTS__(batch);";

}  // namespace

std::string bridge_script(BridgeTransport transport) {
    std::string script(kScriptStart);
    script += transport == BridgeTransport::webkit_reply ? kWebKitTransport : kPostedTransport;
    script += kScriptCore;
    return script;
}

std::string_view event_delivery_body() { return kDeliveryBody; }

}  // namespace hadrel::shell
