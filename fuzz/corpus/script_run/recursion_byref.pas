var r, g, h: Variant; s: String; a: array of String;
procedure Q(var z: Variant; lvl: Integer); begin r := VarToStr(r) + 'Q' + VarToStr(z); P(z, lvl) end;
procedure P(var y: Variant; lvl: Integer); var loc: Variant; begin r := VarToStr(r) + IntToStr(lvl) + ':' + VarToStr(loc) + VarToStr(y) + ' '; loc := 'set' + IntToStr(lvl); if lvl < 2 then P(loc, lvl + 1); if lvl = 3 then Q(loc, 4); y := 'y' + IntToStr(lvl) end;
procedure S(var y: String; lvl: Integer); var loc: String; begin r := VarToStr(r) + loc + '|' + y + ' '; loc := 'set' + IntToStr(lvl); if lvl < 2 then S(loc, lvl + 1); y := y + loc end;
procedure A(var y: array of String; lvl: Integer); var loc: array of String; begin r := VarToStr(r) + VarToStr(loc[0]) + ' '; loc[0] := 'a' + IntToStr(lvl); if lvl < 2 then A(loc, lvl + 1); y[0] := VarToStr(loc[0]) + '!' end;
begin P(g, 0); P(h, 3); S(s, 0); A(a, 0); r := VarToStr(r) + VarToStr(g) + VarToStr(h) + s + VarToStr(a[0]) end.
