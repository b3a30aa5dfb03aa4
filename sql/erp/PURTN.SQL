CREATE TABLE [dbo].[PURTN] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TN001] [char](4) NOT NULL,
	[TN002] [char](11) NOT NULL,
	[TN003] [char](4) NOT NULL,
	[TN004] [char](4) NOT NULL,
	[TN007] [numeric](20, 6) NULL,
	[TN008] [numeric](20, 6) NULL,
	[TN009] [varchar](20) NULL,
	CONSTRAINT [PK_PURTN] PRIMARY KEY CLUSTERED ([TN001], [TN002], [TN003], [TN004]) ON [PRIMARY]
) ON [PRIMARY]
GO
