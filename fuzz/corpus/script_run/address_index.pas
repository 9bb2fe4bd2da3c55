var v, r: Variant;
procedure P; begin end;
begin if False then r := v[@P]; r := 1 end.
