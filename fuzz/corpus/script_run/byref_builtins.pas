var r, g: String; a, b: array of Integer; c, i: Integer; v: Variant;
procedure Changed; begin Insert('E', g, 1); Inc(c) end;
procedure Grow(var x: array of Integer; var s: String; var k: Integer; n: Integer);
var t: String; l: array of Integer; m: Integer; w: Variant;
begin
  t := 'ab'; SetLength(l, 1); m := 0; w := 2;
  SetLength(x, n); x[n - 1] := n; Insert('x', s, Length(s) + 1); Insert(s, t, 2); Delete(s, 1, 1);
  Inc(k, n); Dec(m); Inc(w); SetLength(t, 5); l[0] := m; Insert('v', w, 1);
  if n = 2 then Exit;
  try SetLength(s, -1) except Insert('!', s, 1) end;
  if n = 3 then x[n] := 0;
  if n = 4 then Notify('Changed');
  k := k + l[0] + Length(t)
end;
begin
  g := 'G'; c := 0; v := 1; SetLength(a, 1);
  for i := 1 to 5 do try Grow(a, g, c, i) except r := r + IntToStr(i) end;
  SetLength(b, 2); Inc(b[0]); Insert('z', g, 1); Dec(v, 3);
  r := r + '|' + g + '|' + IntToStr(c) + IntToStr(Length(a)) + IntToStr(a[0]) + VarToStr(v)
end.
