/* 預存檢查: 營業稅申報資料 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXME','V01','V','申報資料鍵值檢查','檢查:申報公司,起始年月',
'SELECT ME001,ME002 FROM TAXME'+CHAR(13)+'/*WHERE*/ ',
'WHERE ME001=:ME001 AND ME002=:ME002',
'ME001,申報公司'+CHAR(13)+'ME002,起始年月',
'',
'',
'ME001,ME002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXME','V02','V','申報資料期間','檢查:申報公司,起始年月,回傳起始年月、截止年月',
'SELECT ME002,ME003 FROM TAXME'+CHAR(13)+'/*WHERE*/ ',
'WHERE ME001=:ME001 AND ME002=:ME002',
'ME002,起始年月'+CHAR(13)+'ME003,截止年月',
'',
'',
'ME002,ME003','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMG','V01','V','申報書資料檢查','檢查:申報公司,起始年月,回傳申報公司、起始年月、截止年月',
'SELECT MG001,MG002,MG003 FROM TAXMG'+CHAR(13)+'/*WHERE*/ ',
'WHERE MG001=:MG001 AND MG002=:MG002',
'MG001,申報公司'+CHAR(13)+'MG002,起始年月',
'',
'',
'MG001,MG002,MG003','PKG',1)
GO
