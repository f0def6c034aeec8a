// The recognition worker: the kit compiled for the browser, off the page's main
// thread. The page sends the target pictures once and then one frame at a time
// (the newest; it sends the next only after this one's result), so a phone that
// cannot keep up drops camera frames, never the page's own frames.
/* global QuillmoorKit, importScripts */
// The guide names the kit's files by their hashed names: ?kit=JS&wasm=WASM.
const files = new URLSearchParams(self.location.search);
importScripts(files.get('kit') || 'quillmoor-kit.js');

let kit = null;
const wasm = files.get('wasm');
const ready = QuillmoorKit(wasm ? { locateFile: (f) => (f.endsWith('.wasm') ? wasm : f) } : {}).then((m) => { kit = m; });

function copyIn(bytes) {
  const at = kit._qm_kit_buffer(bytes.byteLength);
  kit.HEAPU8.set(new Uint8Array(bytes.buffer || bytes, bytes.byteOffset || 0, bytes.byteLength), at);
}

self.onmessage = async (event) => {
  await ready;
  const m = event.data;
  if (m.type === 'targets') {
    kit._qm_kit_clear_targets();
    const loaded = [];
    for (const t of m.targets) {
      copyIn(t.pixels);
      const name = kit.allocateUTF8(t.name);
      const kind = kit._qm_kit_add_target(name, t.width, t.height, t.kind || 0);
      kit._free(name);
      loaded.push({ name: t.name, kind, error: kind ? '' : kit.UTF8ToString(kit._qm_kit_error()) });
    }
    self.postMessage({ type: 'targets', loaded });
  } else if (m.type === 'frame') {
    copyIn(m.pixels);
    const started = performance.now();
    const n = kit._qm_kit_process(m.width, m.height, m.channels || 4, m.index);
    const ms = performance.now() - started;
    const states = [];
    for (let i = 0; i < n; ++i) {
      const at = kit._qm_kit_outline(i) >> 2, pose = kit._qm_kit_pose(i) >> 2;
      states.push({ tracked: kit._qm_kit_tracked(i) === 1, seen: kit._qm_kit_seen(i) === 1,
                    outline: Array.from(kit.HEAPF32.subarray(at, at + 8)),
                    pose: Array.from(kit.HEAPF32.subarray(pose, pose + 7)) });
    }
    // The frame's pixels go back to be filled again.
    self.postMessage({ type: 'result', index: m.index, states, ms, pixels: m.pixels }, [m.pixels.buffer || m.pixels]);
  } else if (m.type === 'reset') {
    kit._qm_kit_reset();
  }
};
