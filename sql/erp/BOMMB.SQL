CREATE TABLE [dbo].[BOMMB] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MB001] [varchar](10) NOT NULL,
	[MB002] [varchar](40) NOT NULL,
	[MB003] [char](8) NULL,
	[MB004] [char](8) NULL,
	[MB006] [varchar](8) NULL,
	[MB007] [varchar](8) NULL,
	CONSTRAINT [PK_BOMMB] PRIMARY KEY CLUSTERED ([MB001], [MB002]) ON [PRIMARY]
) ON [PRIMARY]
GO
