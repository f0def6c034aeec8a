// The guide's offline copy. One cache per build: its name and its list of files
// come from the build, so a new program or exhibition installs a new cache
// whole, and the old one is dropped once the new one serves the page.
const CACHE = 'quillmoor-@BUILD@';
const FILES = @LIST@;
// Fetched only when a camera opens, then kept with the rest.
const LATER = @LATER@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('quillmoor-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== location.origin) return;
  if (req.mode === 'navigate') {
    // The page first from the network, so that a visit online finds a new
    // build; offline, the page this cache was made with (never a newer page
    // whose files the cache lacks).
    event.respondWith(fetch(req).catch(() => caches.match('./', { cacheName: CACHE })));
    return;
  }
  // Hashed files never change: the copy first. Anything else (the server's
  // requests) goes to the network as it is.
  event.respondWith(caches.match(req, { cacheName: CACHE }).then((hit) => hit || fetch(req).then((res) => {
    const file = new URL(req.url).pathname.split('/').pop();
    if (res.ok && LATER.includes(file)) {
      const copy = res.clone();
      caches.open(CACHE).then((c) => c.put(req, copy));
    }
    return res;
  })));
});
