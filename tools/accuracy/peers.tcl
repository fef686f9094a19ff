# Formant readings of the second peer tracker for the accuracy tool: for each sound listed in
# the first argument's file (one path a line), the formants with the command's defaults and
# voicing from its pitch track, written to the second argument's file as "# PATH", then
# "time f1 f2 voiced" lines.
package require snack

set listFile [lindex $argv 0]
set out [open [lindex $argv 1] w]
set in [open $listFile r]
set paths [split [read $in] "\n"]
close $in

foreach path $paths {
    if {$path eq ""} continue
    snack::sound s -load $path
    set formants [s formant]
    set pitch [s pitch -method esps -minpitch 75 -maxpitch 600]
    puts $out "# $path"
    set i 0
    foreach frame $formants {
        # 10 ms frames of 49 ms; a step in F1 shows first in the frame given this centre
        # (measured on a synthetic step). Pitch frames are every 10 ms.
        set t [expr {0.0345 + 0.01 * $i}]
        set p [lindex $pitch [expr {min(round($t / 0.01), [llength $pitch] - 1)}]]
        set voiced [expr {[lindex $p 0] > 0}]
        puts $out [format "%.4f %.1f %.1f %d" $t [lindex $frame 0] [lindex $frame 1] $voiced]
        incr i
    }
    s destroy
}
close $out
