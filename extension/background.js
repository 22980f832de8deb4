// The pet's eyes in the browser: tells the pet (through pemmo-browser-host) which page
// the active tab of the last focused window shows, and closes that tab when the pet
// asks, but only while it still shows the page the pet named.
"use strict";

const api = globalThis.browser ?? globalThis.chrome;
const hostName = "com.tarnwelly.pet.shoo";
const retryMs = 5000;

let port = null;

function connect() {
  port = api.runtime.connectNative(hostName);
  port.onMessage.addListener(answer);
  port.onDisconnect.addListener(() => {
    port = null;
    setTimeout(connect, retryMs);
  });
}

async function activeTab() {
  const [tab] = await api.tabs.query({ active: true, lastFocusedWindow: true });
  return tab;
}

async function answer(message) {
  const reply = { id: message.id };
  try {
    const tab = await activeTab();
    if (message.op === "activeTab" && tab) {
      reply.url = tab.url ?? "";
      reply.title = tab.title ?? "";
    } else if (message.op === "closeTab") {
      reply.closed = false;
      if (tab && typeof message.url === "string" && tab.url === message.url) {
        await api.tabs.remove(tab.id);
        reply.closed = true;
        reply.title = tab.title ?? "";
      }
    }
  } catch (error) {
    reply.error = String(error);
  }
  port?.postMessage(reply);
}

connect();
