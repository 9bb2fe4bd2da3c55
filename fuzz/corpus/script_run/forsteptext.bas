#language RadivEdurav
Dim a As Integer : a = 2
Function Twice(ByRef x)
  x = x + 1
  Return x * 2
End Function
r = ""
For i = 1 To 9 Step r
  r = r & IntToStr(i \ 2 Mod 3)
Next
Do
  a = auuuu+uuuuuuuu + 1
Loop While a < 4
Select Case a
Case 1, 2: r = r & "low"
Case Else: r = r & IntToStr(Twice(a))
End Select
If a = 5 Then r = r & "!" 
