CREATE TABLE [dbo].[MOCTJ] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TJ001] [varchar](20) NOT NULL,
	[TJ002] [char](4) NULL,
	[TJ003] [char](11) NULL,
	[TJ004] [char](4) NULL,
	CONSTRAINT [PK_MOCTJ] PRIMARY KEY CLUSTERED ([TJ001]) ON [PRIMARY]
) ON [PRIMARY]
GO
