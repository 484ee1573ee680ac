"""The page's rows of the benchmark table, from bench/web_page.mjs (headless Chromium)."""

WEB_PAGE_NOTE = (
    "(g) Debian's Chromium, headless, through playwright-core; the page served on the loopback. Load: from the "
    "start of the navigation to the first picture put on the canvas, each load in a new tab (the first with "
    "nothing cached). Processor: the page's main-thread busy time (the DevTools protocol's TaskDuration) over "
    "the run, as a share of one core; the whole browser's: every thread of every process of the browser (its "
    "renderers, GPU process and audio service), from /proc, set against a blank page in a browser of its own, "
    "measured over the same stretches of time after each browser started (a browser has work of its own at "
    "fixed times after its start); the desktop program's figures are (d)'s at 1920x1080, the program alone. "
    "First reading: the listening tuner on Chromium's fake microphone playing a WAV file of a steady A2, from "
    "the stream given to the page to the first picture with the needle, median of 3. Sizes: as served, and "
    "compressed with gzip -9.")


def web_page_rows(table, step, failed_row, desktop_playing=None, desktop_idle=None):
    if step.failed or step.value("size.total") is None or step.value("idle.cpu") is None:
        failed_row(table, "the page", step)
        return
    total, gzipped = step.value("size.total") / 1000, step.value("size.total_gzip") / 1000
    wasm, script = step.value("size.index.wasm") / 1000, step.value("size.index.js") / 1000
    table.row("wasm and JavaScript", f"{total:.1f} kB ({wasm:.1f} + {script:.1f})", "under 400 kB", total < 400)
    table.row("the same, compressed with gzip", f"{gzipped:.1f} kB", "under 150 kB", gzipped < 150)
    median = step.value("load.median")
    table.row(f"load to the title's first frame, median of {step.where('load.median')}",
              f"{median:.1f} ms (cold {step.value('load.cold'):.1f}, worst {step.value('load.worst'):.1f})",
              "under 1000 ms", step.value("load.worst") < 1000)
    idle = step.value("idle.cpu")
    table.row(f"processor waiting in the main menu ({step.where('idle.cpu')})",
              f"{idle:.3f} % of a core, {step.value('idle.frames'):.0f} frames drawn", "under 1 %", idle < 1)
    playing = step.value("playing.cpu")
    if playing is not None:
        table.row(f"processor while a scale plays ({step.where('playing.cpu')})", f"{playing:.2f} % of a core",
                  "", None)
    blank, blank_later, idle_browser, playing_browser = (
        step.value(k) for k in ("blank.browser", "blank_later.browser", "idle.browser", "playing.browser"))
    if None in (blank, idle_browser):
        failed_row(table, "the whole browser", step)
        return
    desktop = "" if desktop_idle is None else f"; the desktop program {desktop_idle:.2f} %"
    table.row("whole browser above a blank page, waiting in the main menu",
              f"{idle_browser - blank:+.2f} % of a core ({idle_browser:.2f} against {blank:.2f})",
              f"within 0.2{desktop}", idle_browser - blank <= 0.2)
    if playing_browser is not None and blank_later is not None:
        above = playing_browser - blank_later
        reference = "twice the desktop program's" if desktop_playing is None else \
            f"twice the desktop program's {desktop_playing:.2f} %"
        table.row("whole browser above a blank page, while a scale plays",
                  f"{above:+.2f} % of a core ({playing_browser:.2f} against {blank_later:.2f})", reference,
                  None if desktop_playing is None else above <= 2 * desktop_playing)
        table.row("the same by process", step.where("playing.browser").removeprefix("the whole browser: "), "", None)
    first, from_key = step.value("listening.first_reading"), step.value("listening.first_reading_from_key")
    if first is None:
        failed_row(table, "the listening tuner's first reading", step)
    else:
        table.row("the listening tuner's first reading of a tone, after the microphone opens",
                  f"{first:.0f} ms ({from_key:.0f} ms from the key)", "under 500 ms", first < 500)
