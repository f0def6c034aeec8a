// The browser's camera and recognition for the page: getUserMedia (the rear
// camera for codes and stickers, the front one for a selfie), the picture drawn
// as a backdrop cropped to fill, and the kit in a worker on the newest frame.
// Found and lost are handed to the page at the start of its next frame.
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
    try {
      this.stream = await navigator.mediaDevices.getUserMedia({
        audio: false,
        video: {
          facingMode: { ideal: this.facing === 'front' ? 'user' : 'environment' },
          width: { ideal: this.width },
          height: { ideal: this.height },
        },
      });
    } catch (error) {
      this.status = cameraStatusOf(error);
      this.reason = `${error.name}: ${error.message}`;
      return this.status;
    }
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

  // Target pictures by URL, decoded by the browser.
  async setTargets(list) {
    const targets = [];
    for (const { name, url } of list) {
      // The file's own pixels: no colour management, as the desktop's decoder reads them.
      const bitmap = await createImageBitmap(await (await fetch(url)).blob(), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = c.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      const pixels = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
      targets.push({ name, width: bitmap.width, height: bitmap.height, pixels });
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
    this.busy = true;
    this.worker.postMessage({ type: 'frame', index: this.frameIndex++, width, height, pixels },
                            [pixels.buffer || pixels]);
  }
}

if (typeof module !== 'undefined') module.exports = { BrowserCamera, BrowserRecognition, cameraStatusOf };
