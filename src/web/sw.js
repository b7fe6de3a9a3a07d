// Keeps the game playable offline once it has been loaded: every file of the page is answered
// from the network when it can be (so a new build is picked up) and from the cache when not.
const CACHE = 'tangberry-v1';
const FILES = ['./', 'index.html', 'tangberry.js', 'tangberry.wasm', 'tangberry.data', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).catch(() => {}));
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    fetch(event.request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE).then((cache) => cache.put(event.request, copy));
        }
        return response;
      })
      .catch(() => caches.match(event.request).then((hit) => hit || Response.error())));
});
