"""The rows of bench/real_guitars.py in the table of bench/run_table.py: the tuner on sampled
guitars, each figure beside the goal and aubio's methods from the same run."""

AUBIO = ["yin", "yinfft", "mcomb", "fcomb"]
CONDITIONS = [("clean", "clean"), ("reverb", "reverb"), ("white20", "white noise 20 dB under"),
              ("white10", "white noise 10 dB under"), ("pink20", "pink noise 20 dB under"),
              ("pink10", "pink noise 10 dB under"), ("hum50", "50 Hz hum 10 dB under"),
              ("hum60", "60 Hz hum 10 dB under"), ("peak40", "at -40 dBFS peak"), ("peak50", "at -50 dBFS peak")]
ALONE = [("silence", "silence"), ("floor70", "-70 dBFS noise"), ("hum50", "50 Hz hum"), ("hum60", "60 Hz hum")]

REAL_GUITARS_NOTE = (
    "(j) bench/real_guitars.py. fluidsynth renders FluidR3_GM's nylon, steel, jazz and clean electric guitars "
    "(General MIDI 25 to 28), timidity the nylon and steel guitars of the freepats sample set (the quick run: "
    "FluidR3's steel and jazz, every fifth semitone, yin and yinfft alone), each note held 2 s, dry. A "
    "note's true pitch is measured from its file: a DFT of 0.2 to 1.5 s after the pluck, each partial up to the "
    "tenth (within 40 dB of the strongest) divided by its number, and the power-weighted mean of these; the "
    "spread is how far those lie apart. sox adds reverb, noise and hum (50 or 60 Hz with its second and third "
    "harmonics) under the note's RMS, or sets the peak. Fretwise: the headless driver hears each file in the "
    "tuner's chromatic listening mode and the screen is read every 20 ms: the whole cents shown, the name, and "
    "the octave from the fretboard marker (above E5 the tuner names no note; its cents count in the nearest "
    "note). aubio: aubiopitch's yin, yinfft, mcomb and fcomb (yinfast reads as yin does, schmitt far worse "
    "than these), window 2048, hop 256, its silence gate set to -100 dB (at its default it reads "
    "nothing at -40 dBFS). A note's reading: the median of 0.3 to 1.5 s; its error against the true pitch, an "
    "octave or name error when it is a whole number of octaves or semitones off (not in median and 95th "
    "percentile); settle: from the pluck to the first moment from which every reading to 1.5 s is within 5 "
    "cents, never if none. Alone: the looks (every 20 ms; aubio's every frame) with a reading in 3 s. "
    "Listening play: the scales menu's first pass (C major, C3 to C4) plucked a quarter apart at speeds 120, 60 "
    "and 200 (the quick run: 120), the fourth note 25 ms early and the sixth 40 ms late, each string held on "
    "into the next pluck for the ringing shown (plus the sample's own release); listened to timed through the "
    "headless driver, the screen read every 10 ms; a grade's error is the grade shown less the pluck's true "
    "offset from its beat (counted from the first pluck, as the program counts); the last note's grade goes "
    "with the report and is not read. Stuck: the run had not taken all 8 notes 1 s after the sound ended. lingot "
    "is left out: it has no file or command-line mode, only its window on a live sound device.")


def _value(step, key):
    return step.value(key)


def _accuracy(step, reader, condition):
    med, p95 = _value(step, f"{reader}.{condition}.median"), _value(step, f"{reader}.{condition}.p95")
    octaves = _value(step, f"{reader}.{condition}.octave_errors")
    names = _value(step, f"{reader}.{condition}.name_errors")
    unheard = _value(step, f"{reader}.{condition}.unheard")
    return med, p95, octaves, names, unheard


def _short(step, reader, condition):
    med, p95, octaves, names, unheard = _accuracy(step, reader, condition)
    if med is None:
        return f"{reader} -"
    text = f"{reader} {med:.2f}/{p95:.1f}"
    wrong = int(octaves + names)
    if wrong:
        text += f" {wrong}w"
    if unheard:
        text += f" {unheard:.0f}u"
    return text


def _ms(value):
    return "never" if value == float("inf") else f"{value:.0f}"


def real_guitar_rows(table, step, failed_row):
    count = step.value("notes.count")
    if step.failed or count is None:
        table.heading("Tuner on sampled guitars (j)")
        failed_row(table, "the tuner on sampled guitars", step)
        return
    readers = [r for r in AUBIO if step.value(f"{r}.clean.median") is not None]
    table.heading(f"Tuner on sampled guitars: {count:.0f} notes ({step.where('notes.count').replace('_', ' ')}, "
                  f"E2 to E6) through the headless driver, beside aubio's methods on the same files (j)")
    spread, worst = step.value("partials.spread_median"), step.value("partials.spread_worst")
    weak = step.value("partials.weakest_fundamental")
    table.row("true pitch: spread of the partials", f"median {spread:.1f} cents, widest {worst:.1f} "
              f"({step.where('partials.spread_worst')})", f"weakest fundamental {weak:.1f} dB "
              f"({step.where('partials.weakest_fundamental')})", None)
    med, p95, octaves, names, unheard = _accuracy(step, "fretwise", "clean")
    aubio = ", ".join(f"{r} {step.value(f'{r}.clean.median'):.2f}" for r in readers)
    table.row("median error, clean", f"{med:.2f} cents", f"0.25 (whole cents shown); {aubio}", med <= 0.25)
    aubio = ", ".join(f"{r} {step.value(f'{r}.clean.p95'):.1f}" for r in readers)
    table.row("95th percentile error, clean", f"{p95:.2f} cents", f"1.5; {aubio}", p95 <= 1.5)
    aubio = ", ".join(f"{r} {step.value(f'{r}.clean.octave_errors'):.0f}/{step.value(f'{r}.clean.name_errors'):.0f}"
                      for r in readers)
    wrong_notes = step.where("fretwise.clean.octave_errors")
    table.row("octave / name errors, clean", f"{octaves:.0f} / {names:.0f} ({wrong_notes})", f"0 / 0; {aubio}",
              octaves + names == 0)
    for condition, figure in CONDITIONS[1:]:
        med, p95, octaves, names, unheard = _accuracy(step, "fretwise", condition)
        if med is None or med != med:  # nan: no note read at all
            measured = f"none of {count:.0f} read"
        else:
            measured = f"{med:.2f}/{p95:.1f} cents, {octaves + names:.0f} wrong, {unheard:.0f} unread"
        aubio = ", ".join(_short(step, r, condition) for r in readers)
        table.row(f"{figure}: median/95th, wrong, unread", measured, f"0.25/1.5, 0, 0; {aubio}",
                  med is not None and med == med and med <= 0.25 and p95 <= 1.5 and octaves + names + unheard == 0)
    for condition, figure in (("clean", "clean"), ("white10", "white noise 10 dB under"),
                              ("pink10", "pink noise 10 dB under")):
        key = f"fretwise.{condition}.settle"
        median, p90 = step.value(f"{key}_median"), step.value(f"{key}_p90")
        never = step.where(f"{key}_median").split("_")[0]
        aubio = ", ".join(f"{r} {_ms(step.value(f'{r}.{condition}.settle_median'))}/"
                          f"{_ms(step.value(f'{r}.{condition}.settle_p90'))}" for r in readers)
        table.row(f"settle within 5 cents, {figure}: median/90th", f"{_ms(median)}/{_ms(p90)} ms ({never} never)",
                  f"150/400; {aubio}", median <= 150 and p90 <= 400)
    for condition, figure in ALONE:
        shown = step.value(f"fretwise.alone_{condition}")
        looks = step.where(f"fretwise.alone_{condition}").split("_")[-1]
        aubio = ", ".join(f"{r} {step.value(f'{r}.alone_{condition}'):.0f}/"
                          f"{step.where(f'{r}.alone_{condition}').split('_')[-1]}" for r in readers)
        table.row(f"readings in {figure} alone", f"{shown:.0f} of {looks} looks", f"none; {aubio}", shown == 0)
    for ring in (0, 1, 2, 4):
        key = f"play.ring{ring}"
        taken, wrong, stalled = step.value(f"{key}.taken"), step.value(f"{key}.wrong"), step.value(f"{key}.stalled")
        if taken is None:
            continue
        of = step.where(f"{key}.taken").split("_")[-1]
        runs = step.where(f"{key}.stalled").split("_")[-1]
        median, worst = step.value(f"{key}.grade_median"), step.value(f"{key}.grade_worst")
        within = step.value(f"{key}.grade_within10")
        grades = step.where(f"{key}.grade_within10").split("_")[-1]
        ringing = f"{ring / 10:.1f} s of ringing" if ring else "no ringing"
        table.row(f"listening play, timed, {ringing}: taken, false wrong", f"{taken:.0f} of {of}, {wrong:.0f} wrong, "
                  f"{stalled:.0f} of {runs} runs stuck", f"all, 0", taken == float(of) and wrong == 0)
        table.row(f"listening play, timed, {ringing}: grade error", f"{within:.0f} of {grades} within 10 ms, median "
                  f"{median:.0f}, worst {worst:.0f}", "all within 10 ms", worst <= 10)
