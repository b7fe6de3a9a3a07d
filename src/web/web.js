// The page's side of the game: the canvas drawing, the browser's input, Web Audio and local
// storage, called by the game's WebAssembly module (web_renderer.cpp, web_audio.cpp,
// web_preferences.cpp, main.cpp) and feeding it the player's touches. Loaded inside the module,
// so that FS, UTF8ToString and the exported functions are in reach.
var TB = (function () {
  'use strict';
  const canvas = document.getElementById('game');
  const ctx = canvas.getContext('2d', { alpha: false });
  let booted = false;
  let closed = false;

  // --- the canvas's size: the page's size at the screen's own pixel density ---------------
  function dpr() {
    return window.devicePixelRatio || 1;
  }
  function fitCanvas() {
    const w = Math.max(1, Math.round(canvas.clientWidth * dpr()));
    const h = Math.max(1, Math.round(canvas.clientHeight * dpr()));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  // --- pictures --------------------------------------------------------------------------
  // Each picture file is read once from the packed assets and decoded by the browser; vector
  // art is rasterised at the size it is drawn, in steps of about a quarter so that a picture
  // tweened in size is not rasterised every frame.
  const pictures = [];
  const kMaxRaster = 4096;
  function sizeBucket(pixels) {
    let bucket = 16;
    while (bucket < pixels && bucket < kMaxRaster) {
      const grown = Math.floor((Math.floor((bucket * 5) / 4) + 15) / 16) * 16;
      bucket = Math.min(kMaxRaster, Math.max(bucket + 16, grown));
    }
    return bucket;
  }
  function picture(path) {
    const entry = { ready: false, broken: false, svg: path.endsWith('.svg'), img: null,
                    w: 0, h: 0, rasters: new Map(), tinted: new Map() };
    const id = pictures.length;
    pictures.push(entry);
    try {
      const bytes = FS.readFile(path);
      const blob = new Blob([bytes], { type: entry.svg ? 'image/svg+xml' : 'image/png' });
      const img = new Image();
      img.onload = () => {
        entry.img = img;
        entry.w = img.naturalWidth;
        entry.h = img.naturalHeight;
        entry.ready = entry.w > 0 && entry.h > 0;
        entry.broken = !entry.ready;
      };
      img.onerror = () => {
        entry.broken = true;
        console.warn('Picture ' + path + ' could not be read');
      };
      img.src = URL.createObjectURL(blob);
    } catch (e) {
      entry.broken = true;
      console.warn('Picture ' + path + ' could not be read: ' + e);
    }
    return id;
  }
  // The picture as drawn about w x h canvas pixels: a raster of its size step (bitmaps as they
  // are), tinted when the colour is not white. Null while it is loading.
  function raster(entry, w, h, r, g, b) {
    if (!entry.ready) return null;
    let key = 0;
    let source = entry.img;
    if (entry.svg) {
      const k = Math.max(w / entry.w, h / entry.h);
      const longer = Math.max(entry.w, entry.h);
      key = sizeBucket(longer * k);
      source = entry.rasters.get(key);
      if (!source) {
        source = document.createElement('canvas');
        source.width = Math.max(1, Math.round((entry.w * key) / longer));
        source.height = Math.max(1, Math.round((entry.h * key) / longer));
        source.getContext('2d').drawImage(entry.img, 0, 0, source.width, source.height);
        entry.rasters.set(key, source);
      }
    }
    if (r > 0.996 && g > 0.996 && b > 0.996) return source;
    const rgb = (Math.round(r * 255) << 16) | (Math.round(g * 255) << 8) | Math.round(b * 255);
    const tintKey = key * 16777216 + rgb;
    let tinted = entry.tinted.get(tintKey);
    if (!tinted) {
      if (entry.tinted.size > 48) entry.tinted.clear();
      tinted = document.createElement('canvas');
      tinted.width = source.width;
      tinted.height = source.height;
      const t = tinted.getContext('2d');
      t.drawImage(source, 0, 0);
      t.globalCompositeOperation = 'multiply';
      t.fillStyle = 'rgb(' + ((rgb >> 16) & 255) + ',' + ((rgb >> 8) & 255) + ',' + (rgb & 255) + ')';
      t.fillRect(0, 0, tinted.width, tinted.height);
      t.globalCompositeOperation = 'destination-in';
      t.drawImage(source, 0, 0);
      entry.tinted.set(tintKey, tinted);
    }
    return tinted;
  }

  function place(x, y, degrees) {
    const a = (degrees * Math.PI) / 180;
    const c = Math.cos(a);
    const s = Math.sin(a);
    ctx.setTransform(c, -s, s, c, x, y);
  }
  function css(r, g, b, a) {
    return 'rgba(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255) +
           ',' + a + ')';
  }
  function placeholder(w, h, a) {
    ctx.globalAlpha = a;
    ctx.fillStyle = '#ff00ff';
    ctx.fillRect(-w / 2, -h / 2, w, h);
  }

  // --- soft dots (particles without a picture) ------------------------------------------------
  const dots = new Map();
  function dot(x, y, radius, r, g, b, a) {
    const q = (v) => Math.round(v * 31);
    const key = (q(r) << 10) | (q(g) << 5) | q(b);
    let sprite = dots.get(key);
    if (!sprite) {
      sprite = document.createElement('canvas');
      sprite.width = sprite.height = 64;
      const d = sprite.getContext('2d');
      const gradient = d.createRadialGradient(32, 32, 0, 32, 32, 32);
      const rgb = [q(r), q(g), q(b)].map((v) => Math.round((v * 255) / 31)).join(',');
      gradient.addColorStop(0, 'rgba(' + rgb + ',1)');
      gradient.addColorStop(0.45, 'rgba(' + rgb + ',1)');
      gradient.addColorStop(1, 'rgba(' + rgb + ',0)');
      d.fillStyle = gradient;
      d.fillRect(0, 0, 64, 64);
      dots.set(key, sprite);
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = a;
    ctx.drawImage(sprite, x - radius, y - radius, radius * 2, radius * 2);
  }

  // --- text ------------------------------------------------------------------------------
  // The game's fonts are packed with the assets and given to the browser as web fonts under
  // their own names; a line's height is the font's line spacing, as on the desktop.
  const kLineSpacing = 1.164;
  function loadFonts() {
    let names = [];
    try {
      names = FS.readdir('/assets/fonts').filter((n) => n.endsWith('.ttf'));
    } catch (e) {
      return;
    }
    for (const name of names) {
      try {
        const bytes = FS.readFile('/assets/fonts/' + name);
        const face = new FontFace(name.slice(0, -4), bytes.buffer.slice(bytes.byteOffset,
                                  bytes.byteOffset + bytes.byteLength));
        document.fonts.add(face);
        face.load().catch((e) => console.warn('Font ' + name + ': ' + e));
      } catch (e) {
        console.warn('Font ' + name + ': ' + e);
      }
    }
  }
  function text(value, font, linePixels, x, y, degrees, stretch, align, r, g, b, a,
                oR, oG, oB, oA) {
    const lines = value.split('\n');
    const size = linePixels / kLineSpacing;
    place(x, y, degrees);
    if (stretch !== 1) ctx.scale(stretch, 1);
    ctx.globalAlpha = a;
    ctx.font = size.toFixed(1) + 'px "' + font + '", sans-serif';
    ctx.textAlign = align === 0 ? 'left' : align === 2 ? 'right' : 'center';
    ctx.textBaseline = 'middle';
    const top = (-(lines.length - 1) / 2) * linePixels;
    if (oA > 0) {
      ctx.lineJoin = 'round';
      ctx.lineWidth = Math.max(1, size * 0.09) * 2;
      ctx.strokeStyle = css(oR, oG, oB, oA);
      for (let i = 0; i < lines.length; ++i)
        if (lines[i]) ctx.strokeText(lines[i], 0, top + i * linePixels);
    }
    ctx.fillStyle = css(r, g, b, 1);
    for (let i = 0; i < lines.length; ++i)
      if (lines[i]) ctx.fillText(lines[i], 0, top + i * linePixels);
  }

  // --- audio -----------------------------------------------------------------------------
  // Browsers let a page make sound only after the player has touched it: the context starts
  // then, every clip is decoded, and the music asked for before starts.
  const audio = { ctx: null, buffers: new Map(), music: null, musicSource: null, musicGain: null };
  function decode(path) {
    if (audio.buffers.has(path)) return audio.buffers.get(path);
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      audio.buffers.set(path, null);
      return null;
    }
    const copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    const entry = { buffer: null };
    audio.buffers.set(path, entry);
    audio.ctx.decodeAudioData(copy).then((buffer) => {
      entry.buffer = buffer;
      if (audio.music && audio.music.path === path && !audio.musicSource) startMusic();
    }, () => console.warn('Sound ' + path + ' could not be decoded'));
    return entry;
  }
  function unlockAudio() {
    if (!audio.ctx) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        audio.ctx = new Context();
      } catch (e) {
        return;
      }
      try {
        for (const name of FS.readdir('/assets/sounds'))
          if (name.endsWith('.wav') || name.endsWith('.ogg')) decode('/assets/sounds/' + name);
      } catch (e) { /* no sounds packed: silence */ }
    }
    if (audio.ctx.state !== 'running') audio.ctx.resume().then(startMusic, () => {});
    else startMusic();
  }
  function running() {
    return audio.ctx && audio.ctx.state === 'running';
  }
  function playOneShot(path, volume) {
    if (!running()) return;
    const entry = decode(path);
    if (!entry || !entry.buffer) return;
    const source = audio.ctx.createBufferSource();
    source.buffer = entry.buffer;
    const gain = audio.ctx.createGain();
    gain.gain.value = volume;
    source.connect(gain).connect(audio.ctx.destination);
    source.start();
  }
  function musicLevel() {
    return audio.music && !audio.music.muted ? audio.music.volume : 0;
  }
  function stopSource() {
    if (audio.musicSource) {
      try {
        audio.musicSource.stop();
      } catch (e) { /* already ended */ }
      audio.musicSource = null;
    }
  }
  function startMusic() {
    if (!running() || !audio.music || audio.musicSource) return;
    const entry = decode(audio.music.path);
    if (!entry || !entry.buffer) return;
    const source = audio.ctx.createBufferSource();
    source.buffer = entry.buffer;
    source.loop = audio.music.loop;
    audio.musicGain = audio.ctx.createGain();
    audio.musicGain.gain.value = musicLevel();
    source.connect(audio.musicGain).connect(audio.ctx.destination);
    source.onended = () => {
      if (audio.musicSource === source) audio.musicSource = null;
    };
    source.start();
    audio.musicSource = source;
  }
  function playMusic(path, volume, loop) {
    const muted = audio.music ? audio.music.muted : false;
    stopSource();
    audio.music = { path: path, volume: volume, loop: loop, muted: muted };
    startMusic();
  }
  function stopMusic() {
    stopSource();
    if (audio.music) audio.music.path = '';
  }
  function applyMusicLevel() {
    if (audio.musicGain) audio.musicGain.gain.value = musicLevel();
  }
  function setMusicMuted(muted) {
    if (!audio.music) audio.music = { path: '', volume: 1, loop: true, muted: muted };
    audio.music.muted = muted;
    applyMusicLevel();
  }
  function setMusicVolume(volume) {
    if (!audio.music) audio.music = { path: '', volume: volume, loop: true, muted: false };
    audio.music.volume = volume;
    applyMusicLevel();
  }

  // --- storage ---------------------------------------------------------------------------
  function storeAvailable() {
    try {
      const probe = 'tangberry.probe';
      window.localStorage.setItem(probe, '1');
      window.localStorage.removeItem(probe);
      return true;
    } catch (e) {
      return false;
    }
  }
  function storeRead(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }
  function storeWrite(key, value) {
    try {
      window.localStorage.setItem(key, value);
      return true;
    } catch (e) {
      return false;
    }
  }

  // --- input -----------------------------------------------------------------------------
  // Positions go to the game in canvas pixels. The page itself never scrolls or zooms under
  // the game: its touches and wheel turns are the game's.
  function canvasPoint(clientX, clientY) {
    const rect = canvas.getBoundingClientRect();
    return [(clientX - rect.left) * dpr(), (clientY - rect.top) * dpr()];
  }
  function pointer(phase, clientX, clientY, finger) {
    if (closed) return;
    const p = canvasPoint(clientX, clientY);
    _tb_web_pointer(phase, p[0], p[1], finger);
  }
  function fingerId(touch) {
    return (touch.identifier & 0x3fffffff) + 1;
  }
  const touchPhases = { touchstart: 0, touchmove: 1, touchend: 2, touchcancel: 3 };
  for (const type of Object.keys(touchPhases)) {
    canvas.addEventListener(type, (event) => {
      event.preventDefault();
      if (type === 'touchstart' || type === 'touchend') unlockAudio();
      for (const touch of event.changedTouches)
        pointer(touchPhases[type], touch.clientX, touch.clientY, fingerId(touch));
    }, { passive: false });
  }
  let mouseDown = false;
  canvas.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    mouseDown = true;
    unlockAudio();
    pointer(0, event.clientX, event.clientY, 0);
  });
  window.addEventListener('mousemove', (event) => {
    if (mouseDown && (event.buttons & 1)) pointer(1, event.clientX, event.clientY, 0);
  });
  window.addEventListener('mouseup', (event) => {
    if (event.button !== 0 || !mouseDown) return;
    mouseDown = false;
    pointer(2, event.clientX, event.clientY, 0);
  });
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    if (closed) return;
    const perNotch = event.deltaMode === 1 ? 3 : event.deltaMode === 2 ? 1 : 100;
    _tb_web_wheel(-event.deltaY / perNotch);
  }, { passive: false });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  // A touch the page loses (another app, a system dialog) is cancelled, and the progress is
  // saved whenever the page may be put away.
  window.addEventListener('blur', () => {
    mouseDown = false;
    if (!closed) _tb_web_pointer(3, 0, 0, 0);
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && !closed) {
      _tb_web_pointer(3, 0, 0, 0);
      _tb_web_flush();
    }
  });
  window.addEventListener('pagehide', () => {
    if (!closed) _tb_web_flush();
  });
  // The back key: Escape, and the page's own back button (a history entry is kept in front of
  // the game, so that going back reaches the game first).
  window.addEventListener('keydown', (event) => {
    unlockAudio();
    if (event.key === 'Escape' && !event.repeat) {
      event.preventDefault();
      if (!closed) _tb_web_back();
    }
  });
  history.pushState({ tangberry: true }, '');
  window.addEventListener('popstate', () => {
    if (closed) return;
    _tb_web_back();
    if (!closed) history.pushState({ tangberry: true }, '');
  });

  function quit() {
    closed = true;
    console.log('Tangberry has closed');
    const notice = document.getElementById('closed');
    if (notice) notice.style.display = 'flex';
    // Leaves the page for the one before, if there is one.
    history.go(-2);
  }

  // --- the test hook -----------------------------------------------------------------------
  // Positions come back in the page's coordinates (as touch events take them).
  function pagePoint(json) {
    if (!json) return null;
    const p = JSON.parse(json);
    const rect = canvas.getBoundingClientRect();
    return { x: rect.left + p.x / dpr(), y: rect.top + p.y / dpr() };
  }
  window.tangberry = {
    started: false,
    dump: () => JSON.parse(UTF8ToString(_tb_web_dump())),
    settled: () => _tb_web_settled() !== 0,
    button: (name) => {
      const size = lengthBytesUTF8(name) + 1;
      const ptr = _malloc(size);
      stringToUTF8(name, ptr, size);
      const at = UTF8ToString(_tb_web_button(ptr));
      _free(ptr);
      return pagePoint(at);
    },
    cell: (column, row) => pagePoint(UTF8ToString(_tb_web_cell(column, row))),
    stats: () => JSON.parse(UTF8ToString(_tb_web_stats())),
    resetStats: () => _tb_web_reset_stats(),
    audioRunning: () => running(),
  };

  // The address's ?seed=N deals the same game every time (for tests and pictures).
  const seed = new URLSearchParams(window.location.search).get('seed');
  if (seed !== null && /^[0-9]{1,19}$/.test(seed)) Module['arguments'] = ['--seed', seed];
  Module['onRuntimeInitialized'] = () => {
    loadFonts();
    window.tangberry.started = true;
  };

  return {
    canvasWidth: () => canvas.width,
    canvasHeight: () => canvas.height,
    begin: (r, g, b, x, y, w, h) => {
      if (!booted) {
        booted = true;
        const boot = document.getElementById('boot');
        if (boot) boot.style.display = 'none';
      }
      fitCanvas();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.fillStyle = css(r, g, b, 1);
      ctx.fillRect(x, y, w, h);
      ctx.save();
      ctx.beginPath();
      ctx.rect(Math.floor(x), Math.floor(y), Math.ceil(w), Math.ceil(h));
      ctx.clip();
    },
    end: () => {
      ctx.restore();
    },
    picture: picture,
    sprite: (id, x, y, w, h, degrees, flipX, flipY, r, g, b, a) => {
      if (a <= 0) return;
      place(x, y, degrees);
      if (flipX || flipY) ctx.scale(flipX ? -1 : 1, flipY ? -1 : 1);
      const entry = pictures[id];
      if (!entry || entry.broken) {
        placeholder(w, h, a);
        return;
      }
      const source = raster(entry, w, h, r, g, b);
      if (!source) return;
      ctx.globalAlpha = a;
      ctx.drawImage(source, -w / 2, -h / 2, w, h);
    },
    solid: (x, y, w, h, degrees, r, g, b, a) => {
      if (a <= 0) return;
      place(x, y, degrees);
      ctx.globalAlpha = 1;
      ctx.fillStyle = css(r, g, b, a);
      ctx.fillRect(-w / 2, -h / 2, w, h);
    },
    text: text,
    image: (id, x, y, w, h, degrees, fill, method, r, g, b, a) => {
      if (a <= 0) return;
      place(x, y, degrees);
      ctx.save();
      ctx.beginPath();
      if (method === 0) {
        ctx.rect(-w / 2, -h / 2, w * fill, h);
      } else if (method === 1) {
        ctx.rect(-w / 2, h / 2 - h * fill, w, h * fill);
      } else {
        // Clockwise from the top.
        ctx.moveTo(0, 0);
        ctx.arc(0, 0, Math.hypot(w, h), -Math.PI / 2, -Math.PI / 2 + fill * 2 * Math.PI, false);
        ctx.closePath();
      }
      ctx.clip();
      if (id === -2) {
        ctx.globalAlpha = 1;
        ctx.fillStyle = css(r, g, b, a);
        ctx.fillRect(-w / 2, -h / 2, w, h);
      } else {
        const entry = pictures[id];
        if (!entry || entry.broken) {
          placeholder(w, h, a);
        } else {
          const source = raster(entry, w, h, r, g, b);
          if (source) {
            ctx.globalAlpha = a;
            ctx.drawImage(source, -w / 2, -h / 2, w, h);
          }
        }
      }
      ctx.restore();
    },
    dot: dot,
    storeAvailable: storeAvailable,
    storeRead: storeRead,
    storeWrite: storeWrite,
    playOneShot: playOneShot,
    playMusic: playMusic,
    stopMusic: stopMusic,
    setMusicMuted: setMusicMuted,
    setMusicVolume: setMusicVolume,
    quit: quit,
  };
})();
