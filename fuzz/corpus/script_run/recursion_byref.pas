var r, g, h: Variant; t: String; b: array of String;
procedure Note(x: String); begin r := VarToStr(r) + x end;
procedure Q(var z: Variant; lvl: Integer); begin Note('Q' + VarToStr(z)); P(z, lvl) end;
procedure P(var y: Variant; lvl: Integer); var loc: Variant; begin Note(IntToStr(lvl) + ':' + VarToStr(loc) + VarToStr(y) + ' '); loc := 'set' + IntToStr(lvl); if lvl < 2 then P(loc, lvl + 1); if lvl = 3 then Q(loc, 4); y := 'y' + IntToStr(lvl) end;
procedure PS(var y: String; lvl: Integer); var loc: String; begin Note(loc + '|' + y + ' '); loc := 'set' + IntToStr(lvl); if lvl < 2 then PS(loc, lvl + 1); y := loc + '.' end;
procedure PA(var y: array of String; lvl: Integer); var loc: array of String; begin Note(VarToStr(loc[0]) + ' '); loc[0] := 'a' + IntToStr(lvl); if lvl < 2 then PA(loc, lvl + 1); y[0] := VarToStr(loc[0]) + '!' end;
begin P(g, 0); P(h, 3); PS(t, 0); PA(b, 0); Note(VarToStr(g) + VarToStr(h) + t + VarToStr(b[0])) end.
