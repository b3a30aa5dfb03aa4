CREATE TABLE [dbo].[COPTN] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TN001] [char](4) NOT NULL,
	[TN002] [char](11) NOT NULL,
	[TN005] [varchar](20) NULL,
	[TN006] [varchar](20) NULL,
	[TN007] [varchar](10) NULL,
	[TN008] [nvarchar](30) NULL,
	CONSTRAINT [PK_COPTN] PRIMARY KEY CLUSTERED ([TN001], [TN002]) ON [PRIMARY]
) ON [PRIMARY]
GO
