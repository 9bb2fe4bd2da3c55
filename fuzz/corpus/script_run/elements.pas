var a, b, g, r, v: Variant; i, j, n: Integer;
procedure P(k: Integer); var l, m: Variant; begin l := VarArrayCreate([0, 3], 12); m := l; l[k mod 4] := k; l[0] := l; g[k mod 3] := (g[k mod 3] xor k) and 255; r := r + VarType(m[0]) end;
begin
  a := VarArrayCreate([0, 4], 12); for i := 0 to 4 do a[i] := i;
  for i := 1 to 30 do a[i mod 5] := (a[i mod 5] + i) mod 7;
  b := a; a[1] := a; b[2] := 'x'; try a[9] := 1 except r := ExceptionMessage end;
  g := VarArrayCreate([0, 2, 1, 2], 12); for i := 0 to 2 do for j := 1 to 2 do g[i, j] := i * j;
  g := VarArrayCreate([0, 2], 12); g[0] := 0; g[1] := 0; g[2] := 0; r := 0; for i := 1 to 7 do P(i);
  v := 0; n := 0; for i := 1 to 50 do begin v := (v xor i) and 65535; n := (n xor (i * 3)) or 1; v := v or n end;
  v := True; v := v xor False; n := v and 5; a := 'abc'; a[2] := 'z';
  r := VarToStr(r) + VarToStr(v) + IntToStr(n) + a
end.
