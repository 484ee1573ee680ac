// The page's side of the web host: waits, the canvas, sound through Web Audio, the files kept in
// the browser's storage, and loading a song file of one's own. Runs before the program's own
// JavaScript; everything the program calls is on Module.

Module.fwSampleRate = 48000;
Module.fwFrames = 0;
Module.fwFirstFrameMs = -1;
Module.fwSaves = 0;
Module.fwSavePending = false;
Module.fwHasEnded = false;

// Waits: the program is suspended in fwWait until the time has passed or a key wakes it.
Module.fwWaking = null;
Module.fwWait = (ms) => new Promise((resolve) => {
  let timer = 0;
  const finish = () => {
    clearTimeout(timer);
    Module.fwWaking = null;
    resolve();
  };
  Module.fwWaking = finish;
  if (ms >= 0) timer = setTimeout(finish, Math.min(ms, 2147483647));
});
Module.fwWake = () => {
  if (Module.fwWaking) Module.fwWaking();
};

// The canvas: 640 x 480 pixels, shown at the largest whole number of device pixels a pixel that
// the page (or the screen, in full screen) has room for, without smoothing.
Module.fwCanvas = () => document.getElementById('screen');
Module.fwDraw = (rgba, width, height) => {
  const canvas = Module.fwCanvas();
  if (!Module.fwContext) Module.fwContext = canvas.getContext('2d', { alpha: false });
  const view = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
  Module.fwContext.putImageData(new ImageData(view, width, height), 0, 0);
  if (Module.fwFrames++ === 0) Module.fwFirstFrameMs = performance.now();
};
Module.fwScale = () => {
  const canvas = Module.fwCanvas();
  const full = document.fullscreenElement != null;
  const ratio = window.devicePixelRatio || 1;
  const bar = full ? 0 : document.getElementById('bar').offsetHeight;
  const roomX = window.innerWidth * ratio;
  const roomY = (window.innerHeight - bar) * ratio;
  const scale = Math.max(1, Math.floor(Math.min(roomX / 640, roomY / 480)));
  canvas.style.width = (640 * scale) / ratio + 'px';
  canvas.style.height = (480 * scale) / ratio + 'px';
  Module.fwScaleNow = scale;
};
Module.fwToggleFullScreen = () => {
  const stage = document.getElementById('stage');
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
};

// Sound: buffers our synthesiser rendered, each placed at its frame on the AudioContext's clock.
// The context's clock is laid onto the program's frame count when it first runs. With tap set to
// an array, every buffer handed over is kept there too (the tests read the samples).
Module.fwAudio = {
  context: null,
  base: null,
  tap: null,
  start() {
    if (this.context) {
      if (this.context.state === 'suspended') this.context.resume().catch(() => {});
      return;
    }
    try {
      this.context = new AudioContext({ sampleRate: Module.fwSampleRate, latencyHint: 'interactive' });
      this.context.resume().catch(() => {});
      const note = document.getElementById('note');
      if (note && !Module.fwHasEnded) note.textContent = '';
    } catch (error) {
      console.warn('Fretwise: no sound:', error);
      this.context = null;
    }
  },
  running() {
    return this.context !== null && this.context.state === 'running';
  },
  frame(clockFrame) {
    if (!this.running()) {
      this.base = null;
      return -1;
    }
    const time = this.context.currentTime;
    if (this.base === null) this.base = { time, frame: clockFrame };
    return this.base.frame + (time - this.base.time) * Module.fwSampleRate;
  },
  play(samples, frame) {
    if (this.tap) this.tap.push({ frame, samples: Array.from(samples) });
    if (!this.running() || this.base === null) return;
    const buffer = this.context.createBuffer(1, samples.length, Module.fwSampleRate);
    buffer.copyToChannel(samples, 0);
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.context.destination);
    const at = this.base.time + (frame - this.base.frame) / Module.fwSampleRate;
    source.start(Math.max(at, this.context.currentTime));
  },
};

// The microphone, for the program's hearing: asked for once, on the program's first listen; its
// samples (mono, at the program's input rate, which an AudioContext of that rate resamples to)
// wait here, at most secondsKept of them, until the program takes them.
Module.fwMicrophone = {
  state: 'closed', // 'asking', 'open' or 'none'
  chunks: [],
  count: 0,
  kept: 0,
  open(rateHz, secondsKept) {
    if (this.state === 'closed') {
      this.state = 'asking';
      this.kept = Math.round(rateHz * secondsKept);
      const constraints = { audio: { channelCount: 1, echoCancellation: false, noiseSuppression: false, autoGainControl: false } };
      if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
        this.state = 'none';
      } else {
        navigator.mediaDevices.getUserMedia(constraints).then((stream) => {
          const context = new AudioContext({ sampleRate: rateHz });
          const source = context.createMediaStreamSource(stream);
          // A processor on the page's thread: the program sleeps between its looks, so it is free.
          const processor = context.createScriptProcessor(2048, 1, 1);
          processor.onaudioprocess = (event) => this.add(event.inputBuffer.getChannelData(0));
          source.connect(processor);
          // Connected so that it runs; it writes only silence.
          processor.connect(context.destination);
          context.resume().catch(() => {});
          this.state = 'open';
          this.context = context;
          this.keep = [stream, source, processor];
        }, (error) => {
          console.warn('Fretwise: no microphone:', error);
          this.state = 'none';
        });
      }
    }
    return this.state !== 'none';
  },
  add(samples) {
    this.chunks.push(Float32Array.from(samples));
    this.count += samples.length;
    while (this.count - this.chunks[0].length >= this.kept) this.count -= this.chunks.shift().length;
  },
  waiting() {
    return Math.min(this.count, this.kept);
  },
  take(out) {
    // The newest out.length samples; anything older than that was past keeping.
    let end = out.length;
    while (end > 0 && this.chunks.length > 0) {
      const chunk = this.chunks.pop();
      const part = Math.min(end, chunk.length);
      out.set(chunk.subarray(chunk.length - part), end - part);
      end -= part;
    }
    this.chunks = [];
    this.count = 0;
  },
  // Silence in place of what came in so far: the count stays, so the heard signal keeps its time.
  drop() {
    for (const chunk of this.chunks) chunk.fill(0);
  },
};
Module.fwHeadphones = () => {
  const box = document.getElementById('headphones');
  return box !== null && box.checked;
};

// The program's folder, kept in IndexedDB. It is read in once before the program starts; every
// file the program closes after writing, renames or removes there is saved back soon after.
Module.fwOpenStorage = (folder) => new Promise((resolve) => {
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  const inFolder = (path) => typeof path === 'string' && path.startsWith(folder + '/');
  let timer = 0;
  let saving = false;
  let again = false;
  const save = () => {
    if (saving) {
      again = true;
      return;
    }
    saving = true;
    FS.syncfs(false, (error) => {
      saving = false;
      if (error) console.warn('Fretwise: could not save the files:', error);
      Module.fwSaves++;
      if (again) {
        again = false;
        save();
      } else {
        Module.fwSavePending = false;
      }
    });
  };
  Module.fwSaveSoon = () => {
    Module.fwSavePending = true;
    clearTimeout(timer);
    timer = setTimeout(save, 0);
  };
  const close = FS.close;
  FS.close = function (stream) {
    const written = stream && inFolder(stream.path) && (stream.flags & 3) !== 0;
    const result = close.apply(this, arguments);
    if (written) Module.fwSaveSoon();
    return result;
  };
  for (const name of ['rename', 'unlink']) {
    const original = FS[name];
    FS[name] = function (path, newPath) {
      const result = original.apply(this, arguments);
      if (inFolder(path) || inFolder(newPath)) Module.fwSaveSoon();
      return result;
    };
  }
  FS.syncfs(true, (error) => {
    if (error) console.warn('Fretwise: could not read the saved files:', error);
    resolve();
  });
});

Module.fwEnded = (message) => {
  Module.fwHasEnded = true;
  const note = document.getElementById('note');
  note.textContent = (message ? message + ' ' : '') + 'Fretwise has ended; reload the page to start again.';
};

// A song file of one's own, chosen with the button or dropped on the page, goes into the program's
// folder under its own name; the songs menu's "r" reads it. A MIDI file is first turned into such
// a song file by fretwise-import's own code (import.js, loaded only then): song 0 of NAME.sng.
Module.fwLoadFile = async (file) => {
  const note = document.getElementById('note');
  const name = file.name.replace(/^.*[\\/]/, '');
  const midi = /\.(mid|midi)$/i.test(name);
  if (/\.(xml|musicxml|mxl)$/i.test(name)) {
    note.textContent = name + ': MusicXML scores are turned into songs by fretwise-import on the desktop; ' +
      'load the song file it writes.';
    return;
  }
  const songName = midi ? name.replace(/\.(mid|midi)$/i, '.sng') : name;
  if (!/^[A-Za-z0-9._-]{1,64}$/.test(songName)) {
    note.textContent = name + ': rename it to letters, digits, ".", "_" and "-" only, then load it again.';
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (midi) {
    const song = await Module.fwImportMidi(bytes, songName);
    if (typeof song === 'string') {
      note.textContent = name + ': ' + song;
      return;
    }
    FS.writeFile('/fretwise/' + songName, song);
  } else {
    FS.writeFile('/fretwise/' + songName, bytes);
  }
  Module.fwSaveSoon();
  note.textContent = songName + ' is stored here; in Songs press r and type ' + songName +
    (midi ? ', then m and 0.' : '.');
};

// fretwise-import in a module of its own: the song file's bytes, or what the importer said.
Module.fwImportMidi = async (bytes, songName) => {
  if (!Module.fwImporter) {
    await new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'import.js';
      script.onload = resolve;
      script.onerror = reject;
      document.head.appendChild(script);
    });
    Module.fwImporter = await FretwiseImport();
  }
  const importer = Module.fwImporter;
  importer.FS.writeFile('/in.mid', bytes);
  try {
    importer.FS.unlink('/' + songName);
  } catch {
    // not there from an earlier import
  }
  const run = (...arguments_) => ({
    status: importer.ccall('fw_import', 'number', ['string'], [arguments_.join('\n')]),
    report: importer.UTF8ToString(importer.ccall('fw_import_report', 'number', [], [])),
  });
  let result = run('/in.mid', '--song', '0', '/' + songName);
  if (result.status === 2 && /--track/.test(result.report)) {
    // More than one track holds notes: which one, the user says.
    const tracks = run('/in.mid', '--list').report;
    const track = Module.fwAsk(tracks + '\nWhich track?');
    if (!track) return 'no track chosen';
    result = run('/in.mid', '--track', track.trim(), '--song', '0', '/' + songName);
  }
  if (result.status !== 0) return result.report.trim();
  return importer.FS.readFile('/' + songName);
};
Module.fwAsk = (question) => window.prompt(question);

window.addEventListener('load', () => {
  Module.fwScale();
  window.addEventListener('resize', Module.fwScale);
  document.addEventListener('fullscreenchange', Module.fwScale);
  // Browsers open sound only from a key or click: any click on the page will do.
  document.addEventListener('pointerdown', () => Module.fwAudio.start());
  document.getElementById('full').addEventListener('click', (event) => {
    Module.fwToggleFullScreen();
    event.currentTarget.blur();
  });
  const picker = document.getElementById('file');
  picker.addEventListener('change', () => {
    if (picker.files.length > 0) Module.fwLoadFile(picker.files[0]);
    picker.value = '';
    picker.blur();
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer.files.length > 0) Module.fwLoadFile(event.dataTransfer.files[0]);
  });
});
