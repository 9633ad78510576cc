#!/usr/bin/perl
# A scripted caller for the package test: runs a door command with the
# caller on its standard input and output (--stdio) or on a socket handed
# over as descriptor 3 (--socket, as a DOOR32.SYS with comm type 2 and
# handle 3 says), and plays the steps given:
#   ?TEXT       wait until the caller's screen has shown TEXT
#   >KEYS       type KEYS (\r is Enter)
#   mark:FILE   create FILE (the test knows the caller got here)
#   wait:FILE   wait until FILE exists (the test did something meanwhile)
# The door must then end by itself; the script exits with the door's exit
# status, or 99 when a wait runs out (what the caller saw is printed).
# Usage: package-caller.pl --stdio|--socket STEP... -- COMMAND...
use strict;
use warnings;
use Socket;
use IO::Handle;
use IO::Select;
use POSIX qw(:sys_wait_h);
$SIG{PIPE} = 'IGNORE';
use Fcntl;

my $mode = shift @ARGV;
my @steps;
while (@ARGV && $ARGV[0] ne '--') { push @steps, shift @ARGV; }
shift @ARGV;
my @command = @ARGV;
die "usage: package-caller.pl --stdio|--socket STEP... -- COMMAND...\n"
  unless @command && ($mode eq '--stdio' || $mode eq '--socket');

my $wait_seconds = 30;
my ($to_door, $from_door, $pid);
if ($mode eq '--socket') {
  socketpair(my $caller, my $door, AF_UNIX, SOCK_STREAM, PF_UNSPEC) or die "socketpair: $!";
  $pid = fork() // die "fork: $!";
  if ($pid == 0) {
    close $caller;
    POSIX::dup2(fileno($door), 3) or die "dup2: $!";
    open(STDIN, '<', '/dev/null');
    exec @command or die "exec: $!";
  }
  close $door;
  $to_door = $from_door = $caller;
} else {
  pipe(my $in_read, my $in_write) or die "pipe: $!";
  pipe(my $out_read, my $out_write) or die "pipe: $!";
  $pid = fork() // die "fork: $!";
  if ($pid == 0) {
    close $in_write;
    close $out_read;
    POSIX::dup2(fileno($in_read), 0);
    POSIX::dup2(fileno($out_write), 1);
    exec @command or die "exec: $!";
  }
  close $in_read;
  close $out_write;
  ($to_door, $from_door) = ($in_write, $out_read);
}
$to_door->autoflush(1);

my $seen = '';
my $open = 1;
# Reads what the door sent for up to $slice seconds.
sub pump {
  my ($slice) = @_;
  return unless $open;
  my @ready = IO::Select->new($from_door)->can_read($slice);
  return unless @ready;
  my $n = sysread($from_door, my $chunk, 65536);
  if (!$n) { $open = 0; return; }
  $seen .= $chunk;
}
# The text of the screen: escape sequences and telnet commands left out.
sub text {
  my $t = $seen;
  $t =~ s/\xff[\xfb-\xfe]./ /gs;
  $t =~ s/\e\[[0-9;?]*[A-Za-z]/ /g;
  return $t;
}
sub give_up {
  my ($what) = @_;
  my $t = text();
  $t =~ s/[^\x20-\x7e\n]+/ /g;
  print STDERR "package-caller: gave up waiting for $what; the caller saw:\n$t\n";
  kill 'KILL', $pid;
  waitpid($pid, 0);
  exit 99;
}

for my $step (@steps) {
  my $end = time + $wait_seconds;
  if ($step =~ /^\?(.*)$/s) {
    my $want = $1;
    pump(0.1) while index(text(), $want) < 0 && $open && time < $end;
    give_up("'$want'") if index(text(), $want) < 0;
    $seen = '';  # the next step waits for what comes after this
  } elsif ($step =~ /^>(.*)$/s) {
    (my $keys = $1) =~ s/\\r/\r/g;
    syswrite($to_door, $keys) // give_up("the door to take keys");
  } elsif ($step =~ /^mark:(.*)$/s) {
    open(my $f, '>', $1) or die "mark $1: $!";
    close $f;
  } elsif ($step =~ /^wait:(.*)$/s) {
    my $file = $1;
    pump(0.1) while !-e $file && time < $end + 270;
    give_up("$file") unless -e $file;
  } else {
    die "package-caller: no such step: $step\n";
  }
}
# A caller who presses a key now and then until the door lets go (a
# league bulletin after the top ten waits for one more).
my $end = time + $wait_seconds;
my $next_key = time + 2;
while (time < $end) {
  my $done = waitpid($pid, WNOHANG);
  if ($done == $pid) { exit(WIFEXITED($?) ? WEXITSTATUS($?) : 98); }
  pump(0.1);
  if (time >= $next_key) {
    syswrite($to_door, ' ');
    $next_key = time + 2;
  }
}
give_up('the door to end');
