"""The rows of bench/chord_check.py in the table of bench/run_table.py: the chord check on strums of
sampled guitars, each figure beside its goal."""

CONDITIONS = [("clean", "clean"), ("white20", "white noise 20 dB under"), ("white10", "white noise 10 dB under"),
              ("reverb", "reverb"), ("cents15", "strings 15 cents out"), ("ringing", "the chord before ringing")]

CHORD_CHECK_NOTE = (
    "(l) bench/chord_check.py. fluidsynth renders FluidR3_GM's nylon, steel, jazz and clean electric guitars "
    "(General MIDI 25 to 28; the quick run: steel and jazz) strumming 23 open and barre chords string by string, "
    "each string a MIDI channel of its own, 10 to 30 ms apart at random, down and up, dry; and each chord again "
    "with one string a fret off. Conditions: white noise under the strum's RMS, sox's reverb, every string 15 "
    "cents sharp or flat (pitch bend), the chord before strummed 0.8 s earlier and held through. Each strum "
    "goes through the check (bench/chord_check_bench, blocks of 40 ms) against the chord strummed (a reject is "
    "false), six chords of other roots and other pitch classes, the chords of the same root (C, Cmaj7, C7, Cm; G, G7, Gm; ...), and "
    "for the strum a string off, the chord it should have been (an accept is false). Detected: a verdict for "
    "the strum (from 50 ms before its first note-on to 250 ms after). Time: from the first note-on to the "
    "verdict. Processor: the check's own processor time over the audio's length, the worst of four runs.")


def chord_check_rows(table, step, failed_row):
    count = step.value("chord.strums")
    if step.failed or count is None:
        table.heading("Chord check on sampled guitars (l)")
        failed_row(table, "the chord check on sampled guitars", step)
        return
    table.heading(f"Chord check on sampled guitars: {count:.0f} strums a condition "
                  f"({step.where('chord.strums').replace('_', ' ')}) (l)")
    for condition, figure in CONDITIONS:
        key = f"chord.{condition}"
        detected = step.value(f"{key}.detected")
        of = float(step.where(f"{key}.detected").split("_")[-1])
        share = 100 * detected / of if of else 0
        goal = 95 if condition == "white10" else 99
        table.row(f"{figure}: strums detected", f"{detected:.0f} of {of:.0f} ({share:.1f} %)", f"at least {goal} %",
                  share >= goal)
        strict = condition != "white10"
        rejects = step.value(f"{key}.false_rejects")
        table.row(f"{figure}: false rejects", f"{rejects:.1f} % ({step.where(f'{key}.false_rejects').replace('_', ' ')})",
                  "at most 3 %" if strict else "(3 % to 20 dB)", rejects <= 3 if strict else None)
        for group, what, most in (("other", "other chords", 1), ("same", "same-root chords", 3),
                                  ("off", "one string a fret off", None)):
            value = step.value(f"{key}.false_accepts_{group}")
            where = step.where(f"{key}.false_accepts_{group}").replace("_", " ")
            table.row(f"{figure}: false accepts, {what}", f"{value:.1f} % ({where})",
                      f"at most {most} %" if most is not None and strict else "", value <= most
                      if most is not None and strict else None)
        extra = step.value(f"{key}.extra_verdicts")
        if condition != "ringing":  # there the chord before has its own verdict
            table.row(f"{figure}: verdicts with no strum", f"{extra:.0f} in {step.where(f'{key}.extra_verdicts').split('_')[1]} "
                      "files", "none", extra == 0)
        named = step.value(f"{key}.off_string_named")
        table.row(f"{figure}: the string a fret off named", f"{named:.0f} of {step.where(f'{key}.off_string_named').split('_')[-1]}",
                  "where it can tell", None)
    median, worst = step.value("chord.latency_median"), step.value("chord.latency_worst")
    p95 = step.value("chord.latency_p95")
    table.row("time from the strum to the verdict", f"median {median:.0f}, 95th {p95:.0f}, worst {worst:.0f} ms",
              "250 ms", worst <= 250)
    processor = step.value("chord.processor")
    table.row("processor while checking", f"{processor:.2f} % of a core", "at most 1 %", processor <= 1)
