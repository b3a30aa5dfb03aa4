/* 預測明細 */
CREATE TABLE [dbo].[POSMH] (
	[MH001] [varchar](20) NOT NULL,
	[MH002] [varchar](20) NOT NULL,
	[MH003] [varchar](20) NOT NULL,
	[MH004] [varchar](20) NOT NULL,
	[MH005] [varchar](20) NULL,
	[MH006] [float] DEFAULT (0) NULL,
	[MH007] [float] DEFAULT (0) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSMH] PRIMARY KEY CLUSTERED ([MH001], [MH002], [MH003], [MH004]) ON [PRIMARY]
) ON [PRIMARY]
GO
