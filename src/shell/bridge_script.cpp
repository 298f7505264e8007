#include "shell/bridge_script.hpp"

namespace hadrel::shell {
namespace {

constexpr std::string_view kScript = R"js((() => {
  'use strict';
  if (window.top !== window || window.__HADREL__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const port = handlers && handlers.hadrel;
  if (!port) return;

  // Every message is JSON text; the answer is {"ok": value} or {"error": failure}.
  const post = async (message) => {
    const answer = JSON.parse(await port.postMessage(JSON.stringify(message)));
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

  Object.defineProperty(window, '__HADREL_EVENTS__', { value: deliver });
  Object.defineProperty(window, '__HADREL__', { value: Object.freeze(bridge), enumerable: true });
})();
)js";

constexpr std::string_view kDeliveryBody = "if (window.__HADREL_EVENTS__) window.__HADREL_EVENTS__(batch);";

}  // namespace

std::string_view bridge_script() { return kScript; }

std::string_view event_delivery_body() { return kDeliveryBody; }

}  // namespace hadrel::shell
