// The page's accessibility tree: one element per control over the canvas, at the
// control's place and size (so touch exploration finds it), in reading order,
// with its role and label; a polite live region for announcements. Pressing an
// element (a screen reader's double tap, a click) presses the control; a real
// touch on one goes on to the canvas, so the guide's own gestures still work.
#include "platform/services/device/ScreenReader.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

namespace platform {

namespace {

// Builds the layer on the first call, then reconciles it with the node list: elements are reused
// by id, created when missing and removed when their id is gone. Reuse matters because a replaced
// element would lose the screen reader's focus.
EM_JS(void, qm_reader_show, (const char* json, double focused), {
    var tree = Module.qmReader;
    if (!tree) {
        var canvas = Module.canvas;
        // Hides the canvas from assistive technology, leaving the elements of the layer to be
        // found in its place.
        canvas.setAttribute('aria-hidden', 'true');
        var layer = document.createElement('div');
        layer.id = 'reader';
        layer.setAttribute('aria-label', 'Quillmoor Guide');
        layer.setAttribute('role', 'main');
        // The layer covers the whole window, so it must let pointers through itself; the style
        // below turns them on again for its children on touch screens.
        layer.style.cssText = 'position:fixed;inset:0;pointer-events:none;z-index:1;';
        var live = document.createElement('div');
        live.id = 'reader-live';
        live.setAttribute('role', 'status');
        live.setAttribute('aria-live', 'polite');
        live.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap;';
        var style = document.createElement('style');
        // A touch on an element stays the canvas's gesture on touch screens; a
        // mouse reaches the canvas itself.
        style.textContent = '#reader > div { position:absolute; pointer-events:none; outline:none; } ' +
            '@media (pointer: coarse) { #reader > div { pointer-events:auto; } }';
        document.head.appendChild(style);
        document.body.appendChild(layer);
        document.body.appendChild(live);
        // Replays a real touch on the canvas. Touch objects are tied to their target, so each one
        // is rebuilt with the canvas as target and the same coordinates.
        var forward = function (e) {
            if (!e.isTrusted) return;
            // Cancelling the touch also keeps the browser from making a click of it, which would
            // press the control a second time through the click listener below.
            e.preventDefault();
            e.stopPropagation();
            var copy = function (list) {
                return Array.prototype.map.call(list, function (t) {
                    return new Touch({ identifier: t.identifier, target: canvas, clientX: t.clientX, clientY: t.clientY,
                        screenX: t.screenX, screenY: t.screenY, pageX: t.pageX, pageY: t.pageY,
                        radiusX: t.radiusX, radiusY: t.radiusY, force: t.force });
                });
            };
            canvas.dispatchEvent(new TouchEvent(e.type, { bubbles: true, cancelable: true,
                touches: copy(e.touches), targetTouches: copy(e.targetTouches), changedTouches: copy(e.changedTouches) }));
        };
        ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (t) {
            // The listener must not be passive, or preventDefault in forward would be ignored.
            layer.addEventListener(t, forward, { passive: false });
        });
        tree = Module.qmReader = { layer: layer, live: live, byId: new Map(), said: 0 };
    }
    var nodes = JSON.parse(UTF8ToString(json));
    var canvasBox = Module.canvas.getBoundingClientRect();
    var scale = Module.canvas.width > 0 ? canvasBox.width / Module.canvas.width : 1;
    var keep = new Map();
    var before = null;
    for (var i = nodes.length - 1; i >= 0; i--) {
        // Nodes are visited last to first, so that the element which has to follow this one is
        // already in place and known as before.
        var n = nodes[i];
        var el = tree.byId.get(n.id);
        if (!el) {
            el = document.createElement('div');
            // Focusable by script and by a screen reader, but left out of the Tab order.
            el.tabIndex = -1;
            (function (id, el) {
                el.addEventListener('click', function (e) { e.preventDefault(); Module._qm_reader_pressed(id); });
                // The ring mark is set while the code below moves the focus itself, so only focus
                // moves made by the reader are reported.
                el.addEventListener('focus', function () { if (el.dataset.ring !== '1') Module._qm_reader_focused(id); });
            })(n.id, el);
        }
        // Text nodes are exposed with the button role, so the role in the page differs from the
        // node's own.
        var role = n.role === 'text' ? 'button' : n.role;
        el.dataset.inline = n.role === 'text' ? '1' : '';
        // Role and label are written only when they differ, which spares the accessibility tree
        // needless changes on each update.
        if (el.getAttribute('role') !== role) el.setAttribute('role', role);
        if (el.getAttribute('aria-label') !== n.label) el.setAttribute('aria-label', n.label);
        if (role === 'radio') el.setAttribute('aria-checked', n.checked === 1 ? 'true' : 'false');
        if (role === 'slider') {
            el.setAttribute('aria-valuemin', '0');
            el.setAttribute('aria-valuemax', '100');
            el.setAttribute('aria-valuenow', String(n.value || 0));
        }
        // Node boxes are in canvas pixels and the page uses CSS pixels. A canvas 1080 pixels wide
        // shown at 360 has scale 1/3, so x = 300 lands 100 CSS pixels right of the canvas's left
        // edge.
        el.style.left = (canvasBox.left + n.x * scale) + 'px';
        el.style.top = (canvasBox.top + n.y * scale) + 'px';
        el.style.width = (n.w * scale) + 'px';
        el.style.height = (n.h * scale) + 'px';
        el.dataset.id = n.id;
        keep.set(n.id, el);
        // Moves the element only when it is out of place, since inserting an attached element
        // again takes it out of the document first and drops its focus.
        if (el.parentNode !== tree.layer || el.nextSibling !== before) tree.layer.insertBefore(el, before);
        before = el;
    }
    tree.byId.forEach(function (el, id) { if (!keep.has(id)) el.remove(); });
    tree.byId = keep;
    var ring = keep.get(focused);
    if (ring && document.activeElement !== ring) {
        // Focus events fire during focus(), so the mark has to be set before the call and cleared
        // right after it.
        ring.dataset.ring = '1';
        ring.focus({ preventScroll: true });
        ring.dataset.ring = '';
    }
});

// Does nothing until qm_reader_show has built the live region, so an announcement made before the
// first tree is not spoken.
EM_JS(void, qm_reader_say, (const char* text), {
    var tree = Module.qmReader;
    if (!tree) return;
    // A new child each time, so the same words said twice are said again.
    var p = document.createElement('p');
    p.textContent = UTF8ToString(text);
    tree.live.replaceChildren(p);
    tree.said++;
});

}  // namespace

bool ScreenReaderPage() { return true; }

void ScreenReaderPublish(const std::vector<ScreenReaderNode>& nodes, uint64_t focused) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& n : nodes)
        list.push_back({{"id", n.id}, {"role", n.role}, {"label", n.label}, {"x", n.x}, {"y", n.y}, {"w", n.width},
                        {"h", n.height}, {"checked", n.checked}});
    // The page parses the text before the call returns, so the temporary string lives long enough.
    // Labels must be valid UTF-8, or dump throws. Ids travel as doubles, which are exact for whole
    // numbers up to 2^53.
    qm_reader_show(list.dump().c_str(), static_cast<double>(focused));
}

void ScreenReaderSay(const std::string& text) { qm_reader_say(text.c_str()); }

}  // namespace platform

extern "C" {
EMSCRIPTEN_KEEPALIVE void qm_reader_pressed(double id) { platform::ScreenReader::Pressed(static_cast<uint64_t>(id)); }
EMSCRIPTEN_KEEPALIVE void qm_reader_focused(double id) { platform::ScreenReader::Focused(static_cast<uint64_t>(id)); }
}
