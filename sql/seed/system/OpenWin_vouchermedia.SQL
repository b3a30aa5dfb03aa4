/* 預存查詢: 媒體申報查詢(TAXPQ86) */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXPQ86','V01','Q','中間檔明細','查詢:媒體申報中間檔明細',
'SELECT WJ001,WJ002,WJ003,WJ004,WJ005,WJ006,WJ007,WJ008,WJ009,WJ010,WJ011,WJ012,WJ013,WJ015,WJ016 FROM TAXWJ'+CHAR(13)+'/*WHERE*/'+CHAR(13)+'/*ORDER*/ ORDER BY WJ001,WJ002,WJ009',
' WHERE 1=1 ',
((('WJ001,申報公司統編,8,字串')+CHAR(13)+(('WJ002,申報年月,6,字串')+CHAR(13)+('WJ003,格式代號,2,字串')))+CHAR(13)+((('WJ004,稅籍編號,9,字串')+CHAR(13)+('WJ005,流水號,7,字串'))+CHAR(13)+(('WJ006,發票日期,8,字串')+CHAR(13)+('WJ007,買方統編,8,字串'))))+CHAR(13)+(((('WJ008,賣方統編,8,字串')+CHAR(13)+('WJ009,發票號碼,10,字串'))+CHAR(13)+(('WJ010,銷售金額,12,數字')+CHAR(13)+('WJ011,課稅別,1,字串')))+CHAR(13)+((('WJ012,稅額,10,數字')+CHAR(13)+('WJ013,扣抵代號,1,字串'))+CHAR(13)+(('WJ015,彙加註記,1,字串')+CHAR(13)+('WJ016,通關方式,1,字串')))),
'',
'WJ001,WJ002,WJ009',
'WJ001,WJ002,WJ009','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXPQ86','V02','Q','中間檔比對申報檔','查詢:媒體申報中間檔與申報的憑證比對',
'SELECT WJ001,WJ002,WJ003,WJ009,WJ010,WJ011,WJ012,WJ010+WJ012 AS [合計],MC001,MC006,MC011,MC012,MC013 FROM TAXWJ'+CHAR(13)+' LEFT JOIN TAXMC ON MC002=WJ002 AND MC004=WJ003 AND MC010=WJ009'+CHAR(13)+'/*WHERE*/'+CHAR(13)+'/*ORDER*/ ORDER BY WJ001,WJ009',
' WHERE 1=1 ',
((('WJ001,申報公司統編,8,字串')+CHAR(13)+(('WJ002,申報年月,6,字串')+CHAR(13)+('WJ003,格式代號,2,字串')))+CHAR(13)+(('WJ009,發票號碼,10,字串')+CHAR(13)+(('WJ010,平台銷售金額,12,數字')+CHAR(13)+('WJ011,平台課稅別,1,字串'))))+CHAR(13)+((('WJ012,平台稅額,10,數字')+CHAR(13)+(('合計,平台合計,12,數字')+CHAR(13)+('MC001,申報公司,10,字串')))+CHAR(13)+((('MC006,流水號,7,字串')+CHAR(13)+('MC011,申報銷售金額,12,數字'))+CHAR(13)+(('MC012,申報課稅別,1,字串')+CHAR(13)+('MC013,申報稅額,10,數字')))),
'',
'WJ001,WJ009',
'WJ001,WJ009','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXPQ86','V03','Q','申報檔比對中間檔','查詢:申報的憑證與媒體申報中間檔比對',
'SELECT MA003,MC001,MC002,MC004,MC006,MC010,MC011,MC012,MC013,WJ010,WJ011,WJ012 FROM TAXMC'+CHAR(13)+' LEFT JOIN TAXMA ON MA001=MC001'+CHAR(13)+' LEFT JOIN TAXWJ ON MC002=WJ002 AND MC004=WJ003 AND WJ009=MC010'+CHAR(13)+'/*WHERE*/'+CHAR(13)+'/*ORDER*/ ORDER BY MC001,MC010',
' WHERE 1=1 ',
((('MA003,申報公司統編,8,字串')+CHAR(13)+(('MC001,申報公司,10,字串')+CHAR(13)+('MC002,申報年月,6,字串')))+CHAR(13)+(('MC004,格式代號,2,字串')+CHAR(13)+(('MC006,流水號,7,字串')+CHAR(13)+('MC010,發票號碼,14,字串'))))+CHAR(13)+((('MC011,申報銷售金額,12,數字')+CHAR(13)+(('MC012,申報課稅別,1,字串')+CHAR(13)+('MC013,申報稅額,10,數字')))+CHAR(13)+(('WJ010,平台銷售金額,12,數字')+CHAR(13)+(('WJ011,平台課稅別,1,字串')+CHAR(13)+('WJ012,平台稅額,10,數字')))),
'',
'MC001,MC010',
'MC001,MC010','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXPQ86','V04','Q','中間檔統計','查詢:媒體申報中間檔統計',
'SELECT WJ001,WJ002,WJ003,WJ011,COUNT(*) AS [張數],SUM(WJ010) AS [發票金額],SUM(WJ012) AS WJ012,SUM(WJ010+WJ012) AS [合計] FROM TAXWJ'+CHAR(13)+'/*WHERE*/'+CHAR(13)+' GROUP BY WJ001,WJ002,WJ003,WJ011'+CHAR(13)+'/*ORDER*/ ORDER BY WJ001,WJ002,WJ003,WJ011',
' WHERE 1=1 ',
((('WJ001,申報公司統編,8,字串')+CHAR(13)+('WJ002,申報年月,6,字串'))+CHAR(13)+(('WJ003,格式代號,2,字串')+CHAR(13)+('WJ011,課稅別,1,字串')))+CHAR(13)+((('張數,張數,6,數字')+CHAR(13)+('發票金額,發票金額,12,數字'))+CHAR(13)+(('WJ012,稅額,10,數字')+CHAR(13)+('合計,合計,12,數字'))),
'',
'WJ001,WJ002,WJ003,WJ011',
'WJ001,WJ002,WJ003,WJ011','PKG',1)
GO
