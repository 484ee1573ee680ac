"""The page's rows of the benchmark table, from bench/web_page.mjs (headless Chromium)."""

WEB_PAGE_NOTE = (
    "(g) Debian's Chromium, headless, through playwright-core; the page served on the loopback. Load: from the "
    "start of the navigation to the first picture put on the canvas, each load in a new tab (the first with "
    "nothing cached). Processor: the page's main-thread busy time (the DevTools protocol's TaskDuration) over "
    "the run, as a share of one core; the whole browser's: every thread of every process of the browser (its "
    "renderers, GPU process and audio service), from /proc, set against the same browser showing a blank page "
    "in the same run; the desktop program's scale is (d)'s at 1920x1080. Sizes: as served, and compressed with gzip -9.")


def web_page_rows(table, step, failed_row, desktop_playing=None):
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
    blank, idle_browser, playing_browser = (step.value(k) for k in ("blank.browser", "idle.browser",
                                                                     "playing.browser"))
    if None in (blank, idle_browser):
        failed_row(table, "the whole browser", step)
        return
    table.row("whole browser, waiting in the main menu", f"{idle_browser:.2f} % of a core ({idle_browser - blank:+.2f})",
              f"a blank page's {blank:.2f} %, within 0.2", idle_browser - blank <= 0.2)
    if playing_browser is not None:
        above = playing_browser - blank
        reference = "twice the desktop program's" if desktop_playing is None else \
            f"twice the desktop program's {desktop_playing:.2f} %"
        table.row("whole browser above a blank page, while a scale plays", f"{above:.2f} % of a core", reference,
                  None if desktop_playing is None else above <= 2 * desktop_playing)
