var r, t, u: String; i: Integer;
procedure Cut(var s: String; n: Integer);
begin
  s := s + 'abc'; Delete(s, Length(s), 1); u := t; Delete(s, 1, 1); Insert(s, s, 2); Delete(s, 2, n);
  s := s + 'x'; if n = 3 then RaiseException('e'); Insert('q', s, n); Delete(s, 0, 1)
end;
function Build(n: Integer): String; var j: Integer; w: String;
begin
  Result := ''; w := 'w';
  for j := 1 to n do begin Insert('ab', Result, j); Delete(Result, Length(Result), 1); Insert(w, w, 1); Cut(w, j) end;
  Result := Result + w
end;
begin
  t := 'T';
  for i := 1 to 5 do try Cut(t, i) except r := r + IntToStr(i) end;
  r := r + '|' + t + '|' + u + '|' + Build(4)
end.
