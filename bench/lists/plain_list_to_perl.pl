#!/usr/bin/perl
# The perl peer of the plain-list benchmark: one substitution with an alternation of every key,
# longest first, each match replaced through a hash (of equal keys the later pair wins).
# usage: perl -CSD plain_list_to_perl.pl LIST < TEXT > OUT
use strict;
use warnings;
use utf8;
open(my $in, '<:encoding(UTF-8)', $ARGV[0]) or die "cannot read $ARGV[0]";
my %map;
while (my $line = <$in>) {
  chomp $line;
  my ($k, $v) = split /\t/, $line, 2;
  next unless defined $k && length $k;
  $map{$k} = defined $v ? $v : '';
}
my $alt = join '|', map { quotemeta } sort { length($b) <=> length($a) || $a cmp $b } keys %map;
my $re = qr/($alt)/;
local $/;
my $text = <STDIN>;
$text =~ s/$re/$map{$1}/g;
print $text;
