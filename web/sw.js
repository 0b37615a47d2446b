// Keeps the page's files so that it plays without the network. Each build has a cache of its
// own, named by its files' contents: a new build is fetched whole beside the old one, then the
// old one goes.
'use strict';

// Named by the folder too: other copies of the page on the same server keep their own.
const cachePrefix = `zirkovad ${self.registration.scope} `;
const cacheName = cachePrefix + '@BUILD@';
const files = [
  './',
  '@FILES@',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((name) => new Request(name, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(cachePrefix) && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's own files come from this build's cache, whatever the address's options; anything
// else goes to the network as usual.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET' || new URL(event.request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});
