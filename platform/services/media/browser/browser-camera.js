// The browser's camera and recognition for the page: getUserMedia (the rear
// camera for codes and stickers, the front one for a selfie), the picture drawn
// as a backdrop cropped to fill, and the kit in a worker on the newest frame.
// Found and lost are handed to the page at the start of its next frame.
// GuideVision is the guide's side of both, polled by the program itself.
'use strict';

// Why there is no picture, as the platform's CameraStatus names it.
function cameraStatusOf(error) {
  switch (error && error.name) {
    case 'NotAllowedError':
    case 'SecurityError':
      return 'PermissionDenied';
    case 'NotFoundError':
    case 'OverconstrainedError':
      return 'NoDevice';
    case 'NotReadableError':
    case 'AbortError':
      return 'DeviceBusy';
    default:
      return 'CannotOpen';
  }
}

class BrowserCamera {
  constructor({ facing = 'back', width = 640, height = 480 } = {}) {
    this.facing = facing;
    this.width = width;
    this.height = height;
    this.status = 'Off';
    this.reason = '';
    this.video = null;
    this.stream = null;
  }

  async open() {
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
      this.status = window.isSecureContext ? 'NoDevice' : 'PermissionDenied';
      this.reason = window.isSecureContext ? 'this browser has no camera access' : 'the page is not served securely';
      return this.status;
    }
    this.closed = false;
    let stream;
    try {
      stream = await navigator.mediaDevices.getUserMedia({
        audio: false,
        video: {
          facingMode: { ideal: this.facing === 'front' ? 'user' : 'environment' },
          width: { ideal: this.width },
          height: { ideal: this.height },
        },
      });
    } catch (error) {
      if (this.closed) return this.status;
      this.status = cameraStatusOf(error);
      this.reason = `${error.name}: ${error.message}`;
      return this.status;
    }
    // Closed while the visitor was asked: the camera goes straight back.
    if (this.closed) { for (const t of stream.getTracks()) t.stop(); return this.status; }
    this.stream = stream;
    this.video = document.createElement('video');
    this.video.muted = true;
    this.video.playsInline = true;
    this.video.srcObject = this.stream;
    await this.video.play();
    // A new picture from the camera, so one is offered to recognition once only.
    this.fresh = false;
    const video = this.video;
    const watch = () => {
      if (this.video !== video) return;
      this.fresh = true;
      video.requestVideoFrameCallback(watch);
    };
    if (video.requestVideoFrameCallback) video.requestVideoFrameCallback(watch);
    else this.fresh = true;
    const track = this.stream.getVideoTracks()[0];
    track.addEventListener('ended', () => { this.status = 'Vanished'; this.reason = 'the camera went away'; });
    this.status = 'Running';
    return this.status;
  }

  // True once for each new camera picture.
  takeNewFrame() {
    if (!this.video) return false;
    if (!this.video.requestVideoFrameCallback) return true;
    const fresh = this.fresh;
    this.fresh = false;
    return fresh;
  }

  close() {
    this.closed = true;
    if (this.stream) for (const t of this.stream.getTracks()) t.stop();
    this.stream = null;
    this.video = null;
    this.status = 'Off';
  }

  // Draws the newest picture over the whole canvas, cropped to fill, never stretched.
  drawCover(ctx, w, h) {
    const v = this.video;
    if (!v || !v.videoWidth) return false;
    const frameAspect = v.videoWidth / v.videoHeight, aspect = w / h;
    let sx = 0, sy = 0, sw = v.videoWidth, sh = v.videoHeight;
    if (frameAspect > aspect) { sw = sh * aspect; sx = (v.videoWidth - sw) / 2; }
    else { sh = sw / aspect; sy = (v.videoHeight - sh) / 2; }
    ctx.drawImage(v, sx, sy, sw, sh, 0, 0, w, h);
    return true;
  }
}

class BrowserRecognition {
  constructor(workerUrl) {
    this.worker = new Worker(workerUrl);
    this.busy = false;
    this.pending = [];          // results waiting for the start of the next frame
    this.tracked = [];
    this.names = [];
    this.onFound = () => {};
    this.onLost = () => {};
    this.frameIndex = 0;
    this.processed = 0;
    this.dropped = 0;
    this.workerMs = [];
    this.spare = null;          // pixels back from the worker, to be filled again
    this.scratch = new OffscreenCanvas(640, 480);
    this.scratchCtx = this.scratch.getContext('2d', { willReadFrequently: true });
    this.worker.onmessage = (e) => {
      const m = e.data;
      if (m.type === 'targets') { this.loaded = m.loaded; this.targetsReady && this.targetsReady(m.loaded); }
      if (m.type === 'result') {
        this.busy = false;
        this.spare = m.pixels;
        this.processed += 1;
        this.workerMs.push(m.ms);
        this.pending.push(m);
      }
    };
  }

  // Target pictures by URL or as the file's bytes, decoded by the browser; one
  // that cannot be decoded goes as no picture, for the kit to refuse.
  async setTargets(list) {
    const targets = [];
    for (const { name, url, bytes, kind } of list) {
      try {
        const blob = bytes ? new Blob([bytes]) : await (await fetch(url)).blob();
        // The file's own pixels: no colour management, as the desktop's decoder reads them.
        const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const ctx = c.getContext('2d');
        ctx.drawImage(bitmap, 0, 0);
        const pixels = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
        targets.push({ name, kind, width: bitmap.width, height: bitmap.height, pixels });
      } catch (e) {
        targets.push({ name, kind, width: 0, height: 0, pixels: new Uint8ClampedArray(0) });
      }
    }
    this.names = list.map((t) => t.name);
    this.tracked = list.map(() => false);
    const done = new Promise((resolve) => { this.targetsReady = resolve; });
    this.worker.postMessage({ type: 'targets', targets }, targets.map((t) => t.pixels.buffer));
    return done;
  }

  // Called once per page frame. First hands over what the worker found since the
  // last frame; then offers the newest camera picture, unless the worker is busy
  // (that picture is dropped).
  frame(source, width = 640, height = 0) {
    for (const r of this.pending.splice(0)) {
      r.states.forEach((s, i) => {
        if (s.tracked === this.tracked[i]) return;
        this.tracked[i] = s.tracked;
        (s.tracked ? this.onFound : this.onLost)(this.names[i], s.outline);
      });
    }
    if (!source) return;
    if (this.busy) { this.dropped += 1; return; }
    if (!height) {
      const sw = source.videoWidth || source.width, sh = source.videoHeight || source.height;
      height = Math.round(width * sh / sw);
    }
    if (this.scratch.width !== width || this.scratch.height !== height) {
      this.scratch.width = width;
      this.scratch.height = height;
    }
    this.scratchCtx.drawImage(source, 0, 0, width, height);
    const image = this.scratchCtx.getImageData(0, 0, width, height);
    let pixels = image.data;
    if (this.spare && this.spare.byteLength === pixels.byteLength) {
      new Uint8ClampedArray(this.spare.buffer || this.spare).set(pixels);
      pixels = this.spare;
    }
    this.spare = null;
    this.submit(pixels, width, height, 4);
  }

  // One frame's pixels (RGBA or RGB: `channels` 4 or 3) to the worker, unless
  // it is busy: then the frame is dropped and false returned.
  submit(pixels, width, height, channels) {
    if (this.busy) { this.dropped += 1; return false; }
    this.busy = true;
    this.worker.postMessage({ type: 'frame', index: this.frameIndex++, width, height, channels, pixels },
                            [pixels.buffer || pixels]);
    return true;
  }
}

// The guide's camera and recognition (platform/services/media/browser/BrowserMedia.cpp
// polls it from the program's frames). The kit's worker starts with the first
// targets; targets, resets and frames reach it in the order they were given.
class GuideVision {
  constructor(locate) {
    this.locate = locate;
    this.camera = null;
    this.recognition = null;
    this.grabbed = null;
    this.canvas = null;
    this.loaded = [];
    this.queue = Promise.resolve();
  }

  openCamera(facing) {
    this.closeCamera();
    const camera = this.camera = new BrowserCamera({ facing });
    camera.reason = 'waiting for the camera';
    camera.open().catch((e) => { camera.status = 'CannotOpen'; camera.reason = String(e); });
  }
  closeCamera() {
    if (this.camera) this.camera.close();
    this.camera = null;
    this.grabbed = null;
  }
  cameraStatus() { return this.camera ? this.camera.status : 'Off'; }
  cameraReason() { return this.camera ? this.camera.reason : ''; }

  // The newest camera picture as RGBA, once; at most 640 pixels wide (what the
  // kit needs; the screen shows it cropped and scaled).
  grab() {
    const c = this.camera;
    if (!c || c.status !== 'Running' || !c.video || !c.video.videoWidth || !c.takeNewFrame()) return null;
    const v = c.video, w = Math.min(640, v.videoWidth), h = Math.round(w * v.videoHeight / v.videoWidth);
    if (!this.canvas) {
      this.canvas = new OffscreenCanvas(w, h);
      this.ctx = this.canvas.getContext('2d', { willReadFrequently: true });
    }
    if (this.canvas.width !== w || this.canvas.height !== h) { this.canvas.width = w; this.canvas.height = h; }
    this.ctx.drawImage(v, 0, 0, w, h);
    this.grabbed = this.ctx.getImageData(0, 0, w, h);
    return this.grabbed;
  }

  kit() {
    if (!this.recognition) {
      const url = this.locate('kit-worker.js') + '?kit=' + encodeURIComponent(this.locate('quillmoor-kit.js')) +
        '&wasm=' + encodeURIComponent(this.locate('quillmoor-kit.wasm'));
      this.recognition = new BrowserRecognition(url);
      this.recognition.worker.onerror = (e) => console.error('guide: the recognition worker failed: ' + e.message);
    }
    return this.recognition;
  }
  setTargets(list) {
    const r = this.kit();
    this.queue = this.queue.then(() => r.setTargets(list)).then((loaded) => {
      this.loaded = loaded;
      for (const t of loaded) if (!t.kind) console.warn(`guide: target ${t.name} cannot be recognised: ${t.error}`);
    });
  }
  resetRecognition() {
    const r = this.kit();
    this.queue = this.queue.then(() => r.worker.postMessage({ type: 'reset' }));
  }
  submit(rgb, width, height) {
    const r = this.kit();
    this.queue = this.queue.then(() => r.submit(rgb, width, height, 3));
  }
  // The newest result, one row of 17 numbers for each target given (tracked,
  // seen, outline, position, rotation); a target the kit refused is never seen.
  takeResult() {
    const r = this.recognition;
    if (!r || !r.pending.length) return null;
    const m = r.pending.splice(0).pop();
    let k = 0;
    return this.loaded.map((t) => {
      const row = new Float32Array(17), s = t.kind ? m.states[k++] : null;
      row[16] = 1;
      if (s) {
        row[0] = s.tracked ? 1 : 0;
        row[1] = s.seen ? 1 : 0;
        row.set(s.outline, 2);
        if (s.pose) row.set(s.pose, 10);
      }
      return row;
    });
  }
}

if (typeof module !== 'undefined') module.exports = { BrowserCamera, BrowserRecognition, GuideVision, cameraStatusOf };
