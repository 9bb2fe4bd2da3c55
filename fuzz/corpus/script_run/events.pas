var g, seen, r: String; v: Variant; i: Integer;
procedure Changed; begin seen := seen + g + '|'; g := g + 'E'; v := 5 end;
procedure B(var s: String); begin s := s + 'y'; Notify('Changed') end;
procedure Add(var s: String; fail: Boolean);
begin s := s + 'ab'; B(s); if fail then RaiseException('x'); s := s + 'cd' end;
function F: String; begin Notify('Changed'); Result := 'z' end;
begin
  g := Copy('TTT', 1, 2); seen := '';
  for i := 1 to 3 do try Add(g, i mod 2 = 0) except end;
  v := Copy('ab', 1, 1); v := v + F; g := g + F;
  r := g + '/' + seen + '/' + VarToStr(v)
end.
