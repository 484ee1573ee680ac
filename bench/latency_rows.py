"""The latency calibration's rows of the benchmark table, from bench/latency_calibration.py."""

LATENCY_NOTE = (
    "(k) A PulseAudio server of the benchmark's own with a null sink at 48 kHz, mono, whose monitor is the "
    "default source: the window program hears its own output exactly as it reached the server. Each run starts "
    "the program afresh under Xvfb, calibrates from the practice tools (o, p, l) and writes the setup file (w); "
    "the figure is the round trip the file holds, in whole milliseconds, on the sound clock the program places "
    "its beats by.")


def latency_rows(table, step, failed_row):
    table.heading("Latency calibration: five runs on a PulseAudio null sink wired back through its monitor (k)")
    spread = step.value("latency_calibration_spread")
    if step.failed and spread is None:
        failed_row(table, "latency calibration", step)
        return
    refused = step.value("latency_calibration_refused") or 0
    table.row("runs refused", f"{refused:.0f}", "none", refused == 0)
    if spread is not None:
        table.row(f"round trip, median {step.value('latency_calibration_median'):.0f} ms",
                  f"spread {spread:.0f} ms ({step.where('latency_calibration_spread')})", "within 2 ms",
                  spread <= 2 and refused == 0)
