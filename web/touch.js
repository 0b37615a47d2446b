// On-screen controls for touch screens. Each control's data-key names the keys it presses, as
// KeyboardEvent.code names them; they stay pressed while a finger is on the control, and a finger
// that slides onto another control lets go of the first one's keys. Any number of fingers at once.
'use strict';

(function () {
  const page = window.zirkovadPage;
  const controls = document.getElementById('touch');
  if (!page || !controls) return;

  const held = new Map();    // code -> how many fingers hold it
  const fingers = new Map(); // pointerId -> the control under it

  function keysOf(control) {
    return control ? control.dataset.key.split(' ') : [];
  }
  function hold(control, down) {
    if (!control) return;
    control.classList.toggle('held', down);
    for (const code of keysOf(control)) {
      const count = (held.get(code) || 0) + (down ? 1 : -1);
      if (count > 0) {
        held.set(code, count);
        if (down && count === 1) page.press(code, true);
      } else {
        held.delete(code);
        page.press(code, false);
      }
    }
  }
  function controlAt(x, y) {
    const element = document.elementFromPoint(x, y);
    const control = element && element.closest('[data-key]');
    return control && controls.contains(control) ? control : null;
  }
  function move(event) {
    if (!fingers.has(event.pointerId)) return;
    const now = controlAt(event.clientX, event.clientY);
    const before = fingers.get(event.pointerId);
    if (now === before) return;
    fingers.set(event.pointerId, now);
    hold(now, true);
    hold(before, false);
  }
  function lift(event) {
    if (!fingers.has(event.pointerId)) return;
    hold(fingers.get(event.pointerId), false);
    fingers.delete(event.pointerId);
  }
  controls.addEventListener('pointerdown', function (event) {
    const control = event.target.closest('[data-key]');
    if (!control) return;
    event.preventDefault();  // no focus, no mouse events, no double-tap zoom
    // The finger may slide onto the next control: it is followed over the whole page.
    if (event.target.releasePointerCapture) event.target.releasePointerCapture(event.pointerId);
    fingers.set(event.pointerId, control);
    hold(control, true);
  });
  window.addEventListener('pointermove', move);
  window.addEventListener('pointerup', lift);
  window.addEventListener('pointercancel', lift);
  controls.addEventListener('contextmenu', function (event) {
    event.preventDefault();  // a long press is a held key, not a menu
  });
  // The page lost the focus: every control lets go, as the keys do.
  window.addEventListener('blur', function () {
    for (const control of fingers.values()) hold(control, false);
    fingers.clear();
  });

  // Shown on a touch screen, and once a finger touches a page shown without them.
  function show() {
    if (!document.body.classList.contains('touch') && !page.ended) {
      document.body.classList.add('touch');
      controls.hidden = false;
      page.hint('');
      page.layout();
    }
  }
  if (window.matchMedia('(pointer: coarse)').matches) show();
  window.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'touch') show();
  }, true);
})();
