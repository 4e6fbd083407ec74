#!/bin/sh
# Draws the shots sweep of cinder-bench as a PNG: frame cost (as drawn, and with every shot at full
# resolution instead of the half-resolution layer) and the game's own work against the shots in
# flight, all in frames of the floor probe (medians, bars from the lowest to the highest round).
#
#   scripts/plot_bench.sh SWEEP.tsv OUT.png
#
# SWEEP.tsv is what `cinder-bench --plot-data SWEEP.tsv` writes. Needs gnuplot (Debian:
# apt-get install gnuplot-nox); the test suite does not.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 SWEEP.tsv OUT.png" >&2
  exit 2
fi
if ! command -v gnuplot >/dev/null 2>&1; then
  echo "$0: gnuplot is not installed (apt-get install gnuplot-nox)" >&2
  exit 1
fi
gnuplot <<GNUPLOT
set terminal pngcairo size 900,560 font "Sans,11"
set output "$2"
set title "Cinder Hollow: cost of a frame against shots in flight (1024 x 768, llvmpipe)"
set xlabel "shots in flight (half spark beams, half flame billboards)"
set ylabel "cost in floor-probe frames"
set logscale y
set format y "%g"
set xrange [-200:10500]
set key top left
set grid ytics mytics xtics
plot "$1" using 1:2:3:4 with yerrorlines lw 2 pt 7 title "OpenGL frame", \
     "$1" using 1:9:10:11 with yerrorlines lw 1 pt 6 dt 2 title "OpenGL frame, every shot at full resolution", \
     "$1" using 1:5:6:7 with yerrorlines lw 2 pt 5 title "the game's own work (device that draws nothing)"
GNUPLOT
